// kbase, the generic class library: the chief header for objects, streams and lists.
//
//   alloc.h         KfgAlloc, KfgFree: the shared zero-filling allocator
//   object.h        KcgObject, KcgPersistent, Boolean: type names, heap flag, persistence hooks
//   list.h          KcgList_KcgObjectP, KcgListCursor_KcgObjectP: the object-pointer list
//   stream.h        KcgStream: the buffered file (or memory) stream
//   objectstream.h  KcgObjectWriter, KcgObjectReader, the registries, KfgRegister
//   nameserver.h    KcgNameServer
//
// Failures are status results (1/0, null), never exceptions. The library registers its own
// persistent classes ("KcgPersistent", "KcgList_KcgObjectP") with KfgRegister when it is loaded.
#pragma once

#include <kbase/alloc.h>
#include <kbase/list.h>
#include <kbase/nameserver.h>
#include <kbase/object.h>
#include <kbase/objectstream.h>
#include <kbase/stream.h>
