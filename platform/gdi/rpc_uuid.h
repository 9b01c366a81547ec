#pragma once
// UuidCreate: a new random (version 4) UUID, as the font loader needs for
// names no other font can have.

#include "platform/com/unknown.h"

typedef GUID UUID;
typedef LONG RPC_STATUS;
#define RPC_S_OK 0L
#define RPC_S_UUID_NO_ADDRESS 1739L

RPC_STATUS UuidCreate(UUID* uuid);
