/*
 * Parses JSON text by recursive descent and stores what it finds in a flat map keyed by
 * slash-joined paths. FlattenJson empties the map and hands it, with the text, to a Reader, whose
 * methods share one position that moves forward through the text. A method that succeeds leaves
 * the position just past what it consumed; the first mismatch returns false through every caller.
 * Values stored before a mismatch stay in the map.
 */
#include "JsonFlat.h"

#include <cctype>
#include <cstdlib>

namespace
{
// Keeps references to the text and the map, so both must outlive it. One object parses one
// document, since the position is not reset.
class Reader
{
public:
    Reader(const std::string& source, std::map<std::string, std::string>& out)
        : text(source), values(out)
    {
    }

    bool Document(std::string& error)
    {
        // The root has an empty path, so its members get bare keys and its count is stored under
        // "#". Skip runs after a successful Value, so trailing white space is accepted and other
        // trailing text is not.
        const bool ok = Value("") && (Skip(), pos == text.size());
        if (!ok)
            error = "not JSON near byte " + std::to_string(pos);
        return ok;
    }

private:
    void Skip()
    {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    // Skips white space first, and leaves the position on the next character when that is not c,
    // so callers can try something else.
    bool Eat(char c)
    {
        Skip();
        if (pos < text.size() && text[pos] == c)
        {
            ++pos;
            return true;
        }
        return false;
    }
    static std::string Join(const std::string& path, const std::string& key)
    {
        return path.empty() ? key : path + "/" + key;
    }

    bool String(std::string& out)
    {
        if (!Eat('"'))
            return false;
        out.clear();
        while (pos < text.size() && text[pos] != '"')
        {
            char c = text[pos++];
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\')
            {
                if (pos >= text.size())
                    return false;
                const char e = text[pos++];
                // The two strings run in parallel: 'n' is at index 5 in the first, and index 5 of
                // the second is the line feed.
                const std::string simple = "\"\\/bfnrt";
                const std::string meant = "\"\\/\b\f\n\r\t";
                if (e == 'u')
                {
                    if (pos + 4 > text.size())
                        return false;
                    const long code = std::strtol(text.substr(pos, 4).c_str(), nullptr, 16);
                    pos += 4;
                    if (code >= 0x80)
                        return false; // the files hold ASCII escapes only
                    c = static_cast<char>(code);
                }
                else if (simple.find(e) != std::string::npos)
                {
                    c = meant[simple.find(e)];
                }
                else
                {
                    return false;
                }
            }
            out += c;
        }
        // The loop ends at a closing quote or at the end of the text; this tells the two apart.
        return Eat('"');
    }

    bool Value(const std::string& path)
    {
        Skip();
        if (pos >= text.size())
            return false;
        const char c = text[pos];
        if (c == '{')
        {
            ++pos;
            int count = 0;
            if (!Eat('}'))
            {
                do
                {
                    std::string key;
                    if (!String(key) || !Eat(':') || !Value(Join(path, key)))
                        return false;
                    ++count;
                } while (Eat(','));
                if (!Eat('}'))
                    return false;
            }
            // Object members and array elements are counted as they are parsed, so a repeated key
            // counts twice although the map keeps its later value.
            values[path + "#"] = std::to_string(count);
            return true;
        }
        if (c == '[')
        {
            ++pos;
            int count = 0;
            if (!Eat(']'))
            {
                do
                {
                    // Until it is incremented, count is the index of the current element, as in
                    // "Classes/0".
                    if (!Value(Join(path, std::to_string(count))))
                        return false;
                    ++count;
                } while (Eat(','));
                if (!Eat(']'))
                    return false;
            }
            values[path + "#"] = std::to_string(count);
            return true;
        }
        if (c == '"')
        {
            std::string s;
            if (!String(s))
                return false;
            values[path] = s;
            return true;
        }
        for (const char* word : {"true", "false", "null"})
        {
            const std::string w = word;
            // compare cuts the range at the end of the text, so a short tail is just unequal.
            if (text.compare(pos, w.size(), w) == 0)
            {
                pos += w.size();
                values[path] = w;
                return true;
            }
        }
        // strtod serves to find where the number ends. The source characters are stored, so 1.50
        // stays "1.50".
        const std::size_t start = pos;
        char* end = nullptr;
        std::strtod(text.c_str() + pos, &end);
        pos = static_cast<std::size_t>(end - text.c_str());
        if (pos == start)
            return false;
        values[path] = text.substr(start, pos - start);
        return true;
    }

    const std::string& text;
    std::map<std::string, std::string>& values;
    std::size_t pos = 0;
};
} // namespace

bool FlattenJson(const std::string& text, std::map<std::string, std::string>& values,
                 std::string& error)
{
    values.clear();
    Reader reader(text, values);
    return reader.Document(error);
}
