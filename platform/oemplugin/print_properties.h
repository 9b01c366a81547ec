#pragma once
// The spooler's property collections of the XPS document events: the job
// id and the job ticket going in, the rebuilt ticket coming back.

#include <cstddef>

#include "platform/base/types.h"

enum EPrintPropertyType {
  kPropertyTypeString = 1,
  kPropertyTypeInt32 = 2,
  kPropertyTypeInt64 = 3,
  kPropertyTypeByte = 4,
  kPropertyTypeTime = 5,
  kPropertyTypeDevMode = 6,
  kPropertyTypeSD = 7,
  kPropertyTypeNotificationReply = 8,
  kPropertyTypeNotificationOptions = 9,
  kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue {
  EPrintPropertyType ePropertyType;
  union {
    BYTE propertyByte;
    LPWSTR propertyString;
    LONG propertyInt32;
    LONGLONG propertyInt64;
    struct {
      DWORD cbBuf;
      LPVOID pBuf;
    } propertyBlob;
  } value;
};

struct PrintNamedProperty {
  WCHAR* propertyName;
  PrintPropertyValue propertyValue;
};

struct PrintPropertiesCollection {
  ULONG numberOfProperties;
  PrintNamedProperty* propertiesCollection;
};

// The XPS events of the document-event entry used here: before the job's
// ticket is added (its job id and ticket in, a rebuilt ticket out) and
// after it was added, where that output is freed.
#define DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE 7u
#define DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST 12u
