// Block allocation of the display-list engine, the owning list that links its
// objects, and the roots of its clone protocol. Every object, list node and
// scratch array of the engine is a block of the PDL memory pool.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "platform/base/types.h"
#include "xpsripfilter/memory/mempool.h"

// Flag bits of PdlAlloc.
enum : UINT {
    kPdlZero = 1,     // clear the requested bytes
    kPdlAlign32 = 4,  // the returned pointer is a multiple of 32
    kPdlObjectFlags = 3,
    kPdlScratchFlags = 2,
};

// Null when the pool has no memory (the caller reports it).
void* PdlAlloc(UINT size, UINT flags);
// Null and the failure marker are refused with "Error : Pointer is NULL\n".
void PdlFree(void* p);

// PdlAlloc that reports "ERROR : memory pool get error\n" and answers the
// failure marker instead of null.
void* PdlAllocOrMarker(UINT size, UINT flags);

inline bool IsPdlFailure(const void* p) { return IsMemPoolFailure(p); }

// Test hook: after `skip` further successful calls, the next `count` calls of
// PdlAlloc fail as if the pool were empty.
void SetPdlAllocFailure(int skip, int count);

// Pool objects: constructed in a cleared PdlAlloc block, destroyed by
// PdlDelete, which runs the destructor and gives the block back.
template <class T, class... Args>
T* PdlNew(Args&&... args)
{
    void* p = PdlAlloc(sizeof(T), kPdlObjectFlags);
    if (p == nullptr) {
        ReportMemPoolGetError();
        return nullptr;
    }
    return new (p) T(std::forward<Args>(args)...);
}

template <class T>
void PdlDelete(T* object)
{
    if (IsPdlFailure(object)) {
        ReportNullPointerFree();
        return;
    }
    object->~T();
    PdlFree(object);
}

// Roots of the clone protocol. Deleting goes through the virtual destructor
// and PdlFree.
class PDLCloneableObject {
public:
    virtual ~PDLCloneableObject() = default;
    virtual PDLCloneableObject* Clone() const = 0;
    static void Delete(PDLCloneableObject* object) { PdlDelete(object); }
};

class PDLClonableData : public PDLCloneableObject {};

class PDLUnClonableData {
public:
    virtual ~PDLUnClonableData() = default;
    static void Delete(PDLUnClonableData* object) { PdlDelete(object); }
};

// Singly linked nodes that iterators walk.
class Iterator {
public:
    virtual ~Iterator() = default;
};

// A doubly linked list of owned PDL objects; head and nodes from PdlAlloc.
class PdlList {
public:
    struct Node {
        Node* previous;
        Node* next;
        PDLCloneableObject* element;
    };

    PdlList() = default;
    ~PdlList() { DeleteAll(); }
    PdlList(const PdlList&) = delete;
    PdlList& operator=(const PdlList&) = delete;

    // 1, or -1 when no node could be had (the element is still the caller's).
    int Append(PDLCloneableObject* element);
    void RemoveFirst();
    PDLCloneableObject* FirstElement() const { return first_ != nullptr ? first_->element : nullptr; }
    void DeleteAll();
    // A deep copy, or null when an element clone or a node fails.
    PdlList* Clone() const;
    class PMListIterator* CreateIterator() const;

    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    INT Count() const { return count_; }

private:
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    INT count_ = 0;
};

class PMIterator : public Iterator {};

// Walks the nodes of a PdlList; from PdlAlloc.
class PMListIterator : public PMIterator {
public:
    explicit PMListIterator(PdlList::Node* start, INT count) : start_(start), current_(start), count_(count) {}
    void Reset() { current_ = start_; }
    void Advance()
    {
        if (current_ != nullptr) current_ = current_->next;
    }
    PDLCloneableObject* Current() const { return current_ != nullptr ? current_->element : nullptr; }
    bool AtEnd() const { return current_ == nullptr; }
    INT Count() const { return count_; }

private:
    PdlList::Node* start_;
    PdlList::Node* current_;
    INT count_;
};
