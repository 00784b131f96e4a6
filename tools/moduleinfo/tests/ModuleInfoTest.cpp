// The moduleinfo.json the build writes into the plug-in's bundle, read back and compared with
// what the module's factory says; and the tool's class-ID text and snapshot search.
#include "../ModuleInfo.h"

#include "JsonFlat.h"
#include "module/tests/ModuleFixture.h"
#include "vst3host/HostText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Steinberg;
namespace fs = std::filesystem;

namespace
{
// N is deduced from the array itself, so the length handed to FixedText is the field's declared
// size. A plain char pointer does not bind to this parameter and fails to compile.
template <std::size_t N> std::string Field(const char (&field)[N])
{
    return vst3host::FixedText(field, N);
}

// Binary mode keeps the bytes as stored, which the PNG signature check below needs because that
// signature contains a CR LF pair. A file that cannot be opened gives an empty string rather than
// an error, so callers see it as unparsable JSON or a wrong signature.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// The last case pins the zero padding: the word 0x46 has to come out as "00000046" and a zero word
// as eight zeros, or the text would be shorter than 32 characters.
TEST(ModuleInfo, ClassIdTextIsTheFourWordsOnEveryPlatform)
{
    const struct
    {
        Uid id;
        const char* text;
    } cases[] = {{makeUid(0xF2AEE70D, 0x00DE4F4E, 0x566F7352, 0x71383267),
                  "F2AEE70D00DE4F4E566F735271383267"},
                 {makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802),
                  "E831FF31F2D54301928EBBEE25697802"},
                 {makeUid(0, 0, 0xC0000000, 0x46), "0000000000000000C000000000000046"}};
    for (const auto& c : cases)
    {
        char8 cid[16];
        // ClassIdText takes a reference to an array of exactly 16 char8, so the ID's bytes are
        // copied into one first.
        std::copy(c.id.bytes, c.id.bytes + 16, cid);
        EXPECT_EQ(ClassIdText(cid), c.text);
    }
}

TEST(ModuleInfo, SnapshotsAreFoundByNameAndSortedByScale)
{
    const fs::path resources = fs::temp_directory_path() / "zarvo-moduleinfo-test";
    // Clears what an earlier run may have left: a failing ASSERT below returns at once and skips
    // the removal at the end.
    fs::remove_all(resources);
    // Also creates the Snapshots folder that the files below are written into. Its name fits the
    // 3.0x pattern, so the search must reject it for not being a file.
    fs::create_directories(resources / "Snapshots" / "ABC_snapshot_3.0x.png"); // a folder
    const std::string cid = "ABC";
    // Written out of scale order to exercise the sort. Of the six, "_x" carries no number, ABD is
    // another class and the .jpg has the wrong extension, which leaves scales 1, 1.5 and 2.
    for (const char* name : {"ABC_snapshot_2.0x.png", "ABC_snapshot.png", "ABC_snapshot_x.png",
                             "ABD_snapshot.png", "ABC_snapshot_1.5x.jpg", "ABC_snapshot_1.5x.png"})
        std::ofstream(resources / "Snapshots" / name) << "png";
    const std::vector<ModuleSnapshot> found = FindSnapshots(resources.u8string(), cid);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].scale, 1.0);
    EXPECT_EQ(found[0].path, "Snapshots/ABC_snapshot.png");
    EXPECT_EQ(found[1].scale, 1.5);
    EXPECT_EQ(found[2].scale, 2.0);
    EXPECT_EQ(found[2].path, "Snapshots/ABC_snapshot_2.0x.png");
    EXPECT_TRUE(FindSnapshots((resources / "none").u8string(), cid).empty());
    fs::remove_all(resources);
}

TEST(ModuleInfo, BundleFileSaysWhatTheFactorySays)
{
    const std::shared_ptr<vst3host::Vst3Module> module = LoadModule();
    ASSERT_TRUE(module);
    const fs::path bundle = fs::u8path(BesideProgram(ZARVO_MODULE_BUNDLE));
    const fs::path resources = bundle / "Contents" / "Resources";
    // Lookups below use operator[], which yields an empty string for a path the file lacks, so a
    // missing entry fails against any non-empty expected text.
    std::map<std::string, std::string> json;
    std::string error;
    ASSERT_TRUE(FlattenJson(ReadFile(resources / "moduleinfo.json"), json, error)) << error;

    const PFactoryInfo& factory = module->FactoryInfo();
    std::string name = bundle.filename().u8string();
    // Cuts five characters without looking at them, so the bundle path must end in ".vst3" with no
    // trailing separator.
    name.erase(name.size() - std::string(".vst3").size());
    EXPECT_EQ(json["Name"], name);
    EXPECT_EQ(json["Factory Info/Vendor"], Field(factory.vendor));
    EXPECT_EQ(json["Factory Info/URL"], Field(factory.url));
    EXPECT_EQ(json["Factory Info/E-Mail"], Field(factory.email));
    // Gives text, not bool, because FlattenJson stores booleans as "true" and "false".
    const auto flag = [&](int32 bit) { return (factory.flags & bit) != 0 ? "true" : "false"; };
    EXPECT_EQ(json["Factory Info/Flags/Unicode"], flag(PFactoryInfo::kUnicode));
    EXPECT_EQ(json["Factory Info/Flags/Classes Discardable"],
              flag(PFactoryInfo::kClassesDiscardable));
    EXPECT_EQ(json["Factory Info/Flags/Component Non Discardable"],
              flag(PFactoryInfo::kComponentNonDiscardable));
    EXPECT_EQ(json["Compatibility#"], "0");

    const std::vector<vst3host::Vst3ClassInfo>& classes = module->Classes();
    ASSERT_EQ(json["Classes#"], std::to_string(classes.size()));
    ASSERT_FALSE(classes.empty());
    EXPECT_EQ(json["Version"], Field(classes[0].info2.version));
    // The limiter's published class ID, and its editor at scale 1 and 2.
    EXPECT_EQ(json["Classes/0/CID"], "F2AEE70D00DE4F4E566F735271383267");
    EXPECT_EQ(json["Classes/0/Snapshots#"], "2");
    // Compared as written in the file: "2.0" would fail here. Index 1 is the larger scale because
    // snapshots are sorted by scale.
    EXPECT_EQ(json["Classes/0/Snapshots/1/Scale Factor"], "2");
    EXPECT_EQ(json["Classes/0/Snapshots/1/Path"],
              "Snapshots/F2AEE70D00DE4F4E566F735271383267_snapshot_2.0x.png");
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        const vst3host::Vst3ClassInfo& c = classes[i];
        const std::string at = "Classes/" + std::to_string(i) + "/";
        SCOPED_TRACE(at);
        ASSERT_TRUE(c.hasInfo2);
        EXPECT_EQ(json[at + "CID"], ClassIdText(c.info.cid));
        EXPECT_EQ(json[at + "Category"], Field(c.info.category));
        EXPECT_EQ(json[at + "Name"], Field(c.info.name));
        EXPECT_EQ(json[at + "Vendor"], Field(c.info2.vendor));
        EXPECT_EQ(json[at + "Version"], Field(c.info2.version));
        EXPECT_EQ(json[at + "SDKVersion"], Field(c.info2.sdkVersion));
        EXPECT_EQ(json[at + "Class Flags"], std::to_string(c.info2.classFlags));
        EXPECT_EQ(json[at + "Cardinality"], std::to_string(c.info.cardinality));
        std::string subCategories;
        // The file holds the sub-categories as an array, while the factory has one string
        // separated by "|". Joining them back, "Fx" and "Dynamics" become "Fx|Dynamics"; a count
        // of 0 gives an empty string. A missing count makes stoi throw, which fails the test.
        const int count = std::stoi(json[at + "Sub Categories#"]);
        for (int s = 0; s < count; ++s)
            subCategories += (s == 0 ? "" : "|") + json[at + "Sub Categories/" + std::to_string(s)];
        EXPECT_EQ(subCategories, Field(c.info2.subCategories));

        // Every listed snapshot is a PNG picture in the bundle, and every snapshot of the class
        // in the bundle is listed.
        const int snapshots = std::stoi(json[at + "Snapshots#"]);
        EXPECT_EQ(static_cast<std::size_t>(snapshots),
                  FindSnapshots(resources.u8string(), ClassIdText(c.info.cid)).size());
        for (int s = 0; s < snapshots; ++s)
        {
            const std::string path = json[at + "Snapshots/" + std::to_string(s) + "/Path"];
            EXPECT_EQ(ReadFile(resources / fs::u8path(path)).substr(0, 8), "\x89PNG\r\n\x1a\n")
                << path;
        }
    }
}
