#pragma once
#include "framework/HostKind.h"

// Maps the host's 8-bit name to a HostKind. The name is compared in lower case (only the bytes
// A to Z change) against a fixed list of key words, each of which may appear anywhere in the
// name; when a name holds several keys, the key tested first wins. A name holding no key, the
// empty name and null give kHostUnknown. The binding keeps kHostUnidentified itself when the
// host offers no name.
HostKind IdentifyHost(const char* name);
