#pragma once
#include <cstdio>
#include <string>

// A JSON string literal for the tools' reports; control characters are escaped, other bytes
// (UTF-8 included) pass as they are.
inline std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (u < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    return out + "\"";
}
