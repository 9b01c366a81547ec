// The program the test programs' shared precompiled header is built with.
int main() { return 0; }
