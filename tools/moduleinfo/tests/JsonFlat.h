#pragma once
#include <map>
#include <string>

// A small JSON reader for the tests: flattens a document into paths and scalar values.
// "Factory Info/Vendor" → the string's text, "Classes/0/Class Flags" → the number as written,
// booleans as "true"/"false", null as "null"; every array and object also gives "<path>#" → its
// number of elements. False (with `error`) for text that is not one JSON value.
bool FlattenJson(const std::string& text, std::map<std::string, std::string>& values,
                 std::string& error);
