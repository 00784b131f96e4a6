/*
 * Builds the text of moduleinfo.json from a loaded module's factory data and the picture files in
 * its resources folder. ModuleInfoJson writes the document from top to bottom into one string
 * stream. For each class it turns the 16 ID bytes into text, and that same text serves as the CID
 * value and as the file name prefix that FindSnapshots looks for. Nothing here writes to disk, and
 * a missing snapshot folder simply gives an empty list.
 */
#include "ModuleInfo.h"

#include "common/JsonText.h"
#include "vst3host/HostText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace Steinberg;

namespace
{
// N is deduced from the array, so each call passes the field's own size as the bound; a plain
// pointer would not compile here.
template <std::size_t N> std::string Field(const char (&field)[N])
{
    return vst3host::FixedText(field, N);
}

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

// Splits at '|' and drops empty parts: "Fx|Dynamics" gives two parts, and so does "Fx||Dynamics".
// Empty text gives none, because the loop never starts.
std::vector<std::string> SplitSubCategories(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // After a trailing bar, start equals text.size(). substr accepts that position and returns an
    // empty part, which is dropped before the loop ends.
    while (start <= text.size() && !text.empty())
    {
        const std::size_t bar = text.find('|', start);
        const std::string part =
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!part.empty())
            parts.push_back(part);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

// The scale in "<CID>_snapshot_<scale>x.png", or 0 when the name has another form.
double SnapshotScale(const std::string& fileName, const std::string& classId)
{
    const std::string plain = classId + "_snapshot.png";
    if (fileName == plain)
        return 1.0;
    const std::string prefix = classId + "_snapshot_";
    const std::string suffix = "x.png";
    // The size test demands at least one character between prefix and suffix and keeps the two
    // from overlapping. With class ID ABC, "ABC_snapshot_x.png" has exactly 13 + 5 characters and
    // is turned down.
    if (fileName.size() <= prefix.size() + suffix.size() || fileName.rfind(prefix, 0) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0.0;
    const std::string number =
        fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    char* end = nullptr;
    const double scale = std::strtod(number.c_str(), &end);
    // strtod stops at the first character it cannot use, so end must have reached the terminator:
    // "2.0" gives 2, while "2.0b" gives 0.
    return *end == '\0' && scale > 0.0 ? scale : 0.0;
}

std::string ScaleText(double scale)
{
    char text[32];
    // %g drops trailing zeros, so 2.0 is written as 2 and 1.5 stays 1.5.
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}
} // namespace

std::string ClassIdText(const char8 (&cid)[16])
{
    // The cast through unsigned char prevents sign extension where char8 is signed: byte 0xF2 must
    // enter the word as 0xF2, not as 0xFFFFFFF2.
    const auto b = [&](int i) { return static_cast<uint32>(static_cast<unsigned char>(cid[i])); };
#if defined(_WIN32)
    // The COM GUID layout: the first word and the two halves of the second little-endian.
    const uint32 words[4] = {b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24,
                             b(4) << 16 | b(5) << 24 | b(6) | b(7) << 8,
                             b(8) << 24 | b(9) << 16 | b(10) << 8 | b(11),
                             b(12) << 24 | b(13) << 16 | b(14) << 8 | b(15)};
#else
    uint32 words[4];
    // Here the words are big-endian: bytes F2 AE E7 0D give 0xF2AEE70D. The Windows branch gets
    // that same word from bytes 0D E7 AE F2.
    for (int w = 0; w < 4; ++w)
        words[w] = b(4 * w) << 24 | b(4 * w + 1) << 16 | b(4 * w + 2) << 8 | b(4 * w + 3);
#endif
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", static_cast<unsigned>(words[0]),
                  static_cast<unsigned>(words[1]), static_cast<unsigned>(words[2]),
                  static_cast<unsigned>(words[3]));
    return text;
}

std::vector<ModuleSnapshot> FindSnapshots(const std::string& resourcesFolder,
                                          const std::string& classId)
{
    namespace fs = std::filesystem;
    std::vector<ModuleSnapshot> snapshots;
    std::error_code error;
    const fs::path folder = fs::u8path(resourcesFolder) / "Snapshots";
    // The error_code overloads keep opening and stepping from throwing. A folder that cannot be
    // opened sets error, and the loop body is skipped.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string fileName = it->path().filename().u8string();
        const double scale = SnapshotScale(fileName, classId);
        // The name is tested first, so the file type is looked up just for matching names; a
        // folder named like a snapshot is left out.
        if (scale > 0.0 && it->is_regular_file(error))
            snapshots.push_back({scale, "Snapshots/" + fileName});
    }
    std::sort(snapshots.begin(), snapshots.end(),
              [](const ModuleSnapshot& a, const ModuleSnapshot& b) { return a.scale < b.scale; });
    return snapshots;
}

std::string ModuleInfoJson(const vst3host::Vst3Module& module, const std::string& name,
                           const std::string& resourcesFolder)
{
    const PFactoryInfo& factory = module.FactoryInfo();
    const std::vector<vst3host::Vst3ClassInfo>& classes = module.Classes();
    // The emptiness test must come first, because it guards classes[0]. Without a first class, or
    // without its info2, the version is an empty string.
    const std::string version =
        !classes.empty() && classes[0].hasInfo2 ? Field(classes[0].info2.version) : "";

    std::ostringstream out;
    out << "{\n";
    out << "  \"Name\": " << JsonQuoted(name) << ",\n";
    out << "  \"Version\": " << JsonQuoted(version) << ",\n";
    out << "  \"Factory Info\": {\n";
    out << "    \"Vendor\": " << JsonQuoted(Field(factory.vendor)) << ",\n";
    out << "    \"URL\": " << JsonQuoted(Field(factory.url)) << ",\n";
    out << "    \"E-Mail\": " << JsonQuoted(Field(factory.email)) << ",\n";
    out << "    \"Flags\": {\n";
    out << "      \"Unicode\": " << Bool(factory.flags & PFactoryInfo::kUnicode) << ",\n";
    out << "      \"Classes Discardable\": "
        << Bool(factory.flags & PFactoryInfo::kClassesDiscardable) << ",\n";
    out << "      \"Component Non Discardable\": "
        << Bool(factory.flags & PFactoryInfo::kComponentNonDiscardable) << "\n";
    out << "    }\n";
    out << "  },\n";
    out << "  \"Compatibility\": [],\n";
    out << "  \"Classes\": [";
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        const vst3host::Vst3ClassInfo& c = classes[i];
        const std::string cid = ClassIdText(c.info.cid);
        // The separator goes before the entry, so no comma follows the last one, which JSON would
        // reject.
        out << (i == 0 ? "\n" : ",\n") << "    {\n";
        out << "      \"CID\": " << JsonQuoted(cid) << ",\n";
        out << "      \"Category\": " << JsonQuoted(Field(c.info.category)) << ",\n";
        out << "      \"Name\": " << JsonQuoted(Field(c.info.name)) << ",\n";
        out << "      \"Vendor\": " << JsonQuoted(c.hasInfo2 ? Field(c.info2.vendor) : "") << ",\n";
        out << "      \"Version\": " << JsonQuoted(c.hasInfo2 ? Field(c.info2.version) : "")
            << ",\n";
        out << "      \"SDKVersion\": " << JsonQuoted(c.hasInfo2 ? Field(c.info2.sdkVersion) : "")
            << ",\n";
        out << "      \"Sub Categories\": [";
        const std::vector<std::string> subCategories =
            SplitSubCategories(c.hasInfo2 ? Field(c.info2.subCategories) : "");
        for (std::size_t s = 0; s < subCategories.size(); ++s)
            out << (s == 0 ? "" : ", ") << JsonQuoted(subCategories[s]);
        out << "],\n";
        out << "      \"Class Flags\": " << (c.hasInfo2 ? c.info2.classFlags : 0u) << ",\n";
        out << "      \"Cardinality\": " << c.info.cardinality << ",\n";
        out << "      \"Snapshots\": [";
        const std::vector<ModuleSnapshot> snapshots = FindSnapshots(resourcesFolder, cid);
        for (std::size_t s = 0; s < snapshots.size(); ++s)
        {
            out << (s == 0 ? "\n" : ",\n")
                << "        {\"Scale Factor\": " << ScaleText(snapshots[s].scale)
                << ", \"Path\": " << JsonQuoted(snapshots[s].path) << "}";
        }
        // An empty list closes right after its opening bracket and reads as [].
        out << (snapshots.empty() ? "]\n" : "\n      ]\n");
        out << "    }";
    }
    out << (classes.empty() ? "]\n" : "\n  ]\n");
    out << "}\n";
    return out.str();
}
