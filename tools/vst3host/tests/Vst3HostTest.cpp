// The host drives the throw-away TrivialEffect module (a mono gain with "Gain" in dB and two
// presets) from loading to unloading.
#include "AllocationCounter.h"
#include "vst3host/HostText.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

using namespace Steinberg;
using namespace vst3host;

namespace
{
// A path relative to this test program's folder.
std::string BesideProgram(const std::string& relative)
{
#if defined(_WIN32)
    // Windows wide characters are 16 bits, so they copy unit by unit into a UTF-16 string before
    // the conversion to UTF-8.
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::u16string wide(self, self + length);
    std::string path = Utf16ToUtf8(wide.c_str(), wide.size());
    std::string folder = path.substr(0, path.find_last_of("\\/"));
#else
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    // readlink adds no terminator, so the text is built from the returned length. On failure that
    // is -1, which is turned into an empty path instead of a huge size.
    const std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    std::string folder = path.substr(0, path.find_last_of('/'));
#endif
    return folder + "/" + relative;
}

bool LibraryIsLoaded(const std::string& library)
{
#if defined(_WIN32)
    std::u16string wide = Utf8ToUtf16(library);
    // GetModuleHandleW needs backslashes in a path, while the paths in these tests are joined with
    // forward slashes.
    for (char16_t& c : wide)
        c = c == u'/' ? u'\\' : c;
    // This call takes no reference on the library, so there is nothing to give back.
    return GetModuleHandleW(reinterpret_cast<const wchar_t*>(wide.c_str())) != nullptr;
#else
    // RTLD_NOLOAD finds a library that is already loaded and never loads one. It does raise the
    // reference count, so without the dlclose this check would itself keep the library in memory.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
#endif
}

std::shared_ptr<Vst3Module> LoadTrivial()
{
    std::string error;
    std::shared_ptr<Vst3Module> module =
        Vst3Module::Load(BesideProgram(TRIVIAL_EFFECT_BUNDLE), error);
    // ASSERT macros return without a value and so can't be used in a function that returns one.
    // The helper records the failure, and its callers assert on the pointer.
    EXPECT_TRUE(module) << error;
    return module;
}

// A created and initialised TrivialEffect.
std::unique_ptr<Vst3Plugin> MakeTrivial(const std::shared_ptr<Vst3Module>& module)
{
    std::string error;
    std::unique_ptr<Vst3Plugin> plugin = module->CreateEffect(error);
    EXPECT_TRUE(plugin) << error;
    // Keeps a failed creation from being dereferenced. A failed Initialize is recorded, but the
    // plug-in is still returned.
    if (plugin)
    {
        EXPECT_TRUE(plugin->Initialize(error)) << error;
    }
    return plugin;
}

// Converts through the plug-in itself, not through a copy of its formula: with the range of -24 to
// 24 dB, -6 dB gives 18 / 48 = 0.375.
Vst::ParamValue GainNormalized(Vst3Plugin& plugin, double db)
{
    const Vst::ParameterInfo* gain = plugin.FindParameter("Gain");
    EXPECT_NE(gain, nullptr);
    return gain ? plugin.PlainToNormalized(gain->id, db) : 0.0;
}

// Nothing checks the cast: the type given must match the exported function exactly, and the
// pointer is valid only while the module stays loaded.
template <class Function> Function ModuleFunction(const Vst3Module& module, const char* name)
{
    return reinterpret_cast<Function>(module.Symbol(name));
}
} // namespace

TEST(Vst3Module, LoadsTheBundleOrTheLibraryAndListsItsClass)
{
    const std::string library = TRIVIAL_EFFECT_LIBRARY;
    struct Case
    {
        std::string path;
        std::string library;
    };
    // Each path must lead to a working module and to the expected library path. In the third case
    // the folder is named in a roundabout way, and that spelling is kept in the library path.
    const Case cases[] = {
        {TRIVIAL_EFFECT_BUNDLE, library},
        {library, library},
        // The bundle's name comes from the folder it really is.
        {TRIVIAL_EFFECT_BUNDLE "/Contents/..",
         TRIVIAL_EFFECT_BUNDLE "/Contents/../" + library.substr(library.find("Contents"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string error;
        std::shared_ptr<Vst3Module> module = Vst3Module::Load(BesideProgram(c.path), error);
        ASSERT_TRUE(module) << error;
        EXPECT_EQ(module->LibraryPath(), BesideProgram(c.library));
        // The flag is set by the module's entry function, so true shows that Load called it and
        // did not merely open the library.
        const auto entered = ModuleFunction<bool (*)()>(*module, "TrivialEffectEntered");
        ASSERT_NE(entered, nullptr);
        EXPECT_TRUE(entered());

        ASSERT_TRUE(module->HasFactoryInfo());
        EXPECT_EQ(FixedText(module->FactoryInfo().vendor, 64), "Zarvo Tests");
        EXPECT_EQ(module->FactoryInfo().flags, PFactoryInfo::kUnicode);
        // Classes keep the order in which the factory registered them, which the indexes below and
        // CreatePlugin(1) in a later test rely on.
        ASSERT_EQ(module->Classes().size(), 3u);
        EXPECT_EQ(module->Classes()[1].Name(), "TrivialSplit");
        EXPECT_EQ(module->Classes()[2].Category(), "Component Controller Class");
        const Vst3ClassInfo& info = module->Classes()[0];
        EXPECT_EQ(info.Name(), "TrivialEffect");
        EXPECT_EQ(info.Category(), "Audio Module Class");
        EXPECT_EQ(info.info.cardinality, PClassInfo::kManyInstances);
        ASSERT_TRUE(info.hasInfo2);
        EXPECT_EQ(info.SubCategories(), "Fx");
        EXPECT_EQ(FixedText(info.info2.sdkVersion, 64), "VST 3.6.0");
        // The factory also offers the wide-character record, and its name has to match the narrow
        // one.
        ASSERT_TRUE(info.hasInfoW);
        EXPECT_EQ(Utf16ToUtf8(info.infoW.name, 64), "TrivialEffect");
        // The support factory zero-fills whole records: no byte of the fill pattern survives.
        EXPECT_EQ(info.raw2.size(), sizeof(PClassInfo2));
        for (std::uint8_t value : info.raw2)
            ASSERT_NE(value, Vst3Module::kUnwrittenByte);
    }
}

TEST(Vst3Module, LoadFailuresSayWhatWentWrong)
{
    struct Case
    {
        std::string path;
        std::string message;
    };
#if defined(_WIN32)
    // A bare name is left to the system loader's search, so the library is found although it does
    // not lie beside the test program.
    const std::string notAVst3 = "kernel32.dll"; // loads, but has no factory
    const std::string missingExport = "exports no GetPluginFactory";
#else
    const std::string notAVst3 = "libm.so.6"; // loads, but has no entry function
    const std::string missingExport = "exports no ModuleEntry";
#endif
    const Case cases[] = {
        {BesideProgram("Missing.vst3"), "cannot load " + BesideProgram("Missing.vst3")},
        // A folder is a bundle: its library is looked for inside.
        {BesideProgram("TrivialEffect.vst3/Contents"), "Contents/Contents/"},
        {notAVst3, missingExport},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string error;
        // Failure is a null pointer with the reason in error; nothing is thrown.
        EXPECT_FALSE(Vst3Module::Load(c.path, error));
        // Looks for a part of the message only, since the rest may hold the system's own wording.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Vst3Plugin, ProcessesThirtyTwoAndSixtyFourBitBlocks)
{
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    std::unique_ptr<Vst3Plugin> plugin = MakeTrivial(module);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(plugin->SingleComponent());
    EXPECT_EQ(plugin->InputChannels(), 1);
    EXPECT_EQ(plugin->OutputChannels(), 1);
    ASSERT_EQ(plugin->Parameters().size(), 2u);
    EXPECT_EQ(Utf16ToUtf8(plugin->Parameters()[0].title), "Gain");
    EXPECT_EQ(Utf16ToUtf8(plugin->Parameters()[0].units), "dB");
    // Compares addresses: the lookup must return the entry inside Parameters(), not a copy.
    EXPECT_EQ(plugin->ProgramChangeParameter(), &plugin->Parameters()[1]);
    // Names match without regard to case, but must match in full: "Gai" finds nothing.
    EXPECT_EQ(plugin->FindParameter("gAIN"), &plugin->Parameters()[0]);
    EXPECT_EQ(plugin->FindParameter("Gai"), nullptr);

    std::string error;
    // Sets the rate, the longest block and the sample size; the two refusals below follow from the
    // 64 and the 32-bit format given here.
    ASSERT_TRUE(plugin->Setup(48000.0, 64, Vst::kSample32, error)) << error;
    // The output starts at -1, a value that the quiet sine can't produce, so samples left
    // unwritten would fail the comparison.
    std::vector<float> in32(64), out32(64, -1.0f);
    for (std::size_t i = 0; i < in32.size(); ++i)
        in32[i] = static_cast<float>(std::sin(0.1 * static_cast<double>(i)));
    const float* inputs32[] = {in32.data()};
    float* outputs32[] = {out32.data()};
    // The change is queued and reaches the effect with the next block, which then runs at a factor
    // of about 0.501.
    ASSERT_TRUE(plugin->SetParam(0, GainNormalized(*plugin, -6.0)));
    ASSERT_EQ(plugin->Process32(inputs32, outputs32, 64), kResultOk);
    const double gain = std::pow(10.0, -6.0 / 20.0);
    for (std::size_t i = 0; i < in32.size(); ++i)
        ASSERT_NEAR(out32[i], in32[i] * gain, 1e-6) << i;
    // A block longer than the set-up, or of the other sample size, never reaches the plug-in.
    EXPECT_EQ(plugin->Process32(inputs32, outputs32, 65), kInvalidArgument);
    // The plug-in is set up for 32-bit samples, so a 64-bit call is refused even though its length
    // of 16 would fit.
    EXPECT_EQ(plugin->Process64(nullptr, nullptr, 16), kInvalidArgument);

    // The same instance is set up again with another rate, block length and sample size; it need
    // not be created anew.
    ASSERT_TRUE(plugin->Setup(44100.0, 32, Vst::kSample64, error)) << error;
    std::vector<double> in64(32, 0.5), out64(32, 0.0);
    const double* inputs64[] = {in64.data()};
    double* outputs64[] = {out64.data()};
    // Several points for one parameter: the effect applies the last one.
    ASSERT_TRUE(plugin->AddParamPoint(0, 16, GainNormalized(*plugin, 12.0)));
    ASSERT_TRUE(plugin->AddParamPoint(0, 0, GainNormalized(*plugin, 0.0)));
    ASSERT_EQ(plugin->Process64(inputs64, outputs64, 32), kResultOk);
    for (double sample : out64)
        ASSERT_NEAR(sample, 0.5 * std::pow(10.0, 12.0 / 20.0), 1e-12);
    // The changes were for one block only; null tables feed silence and discard the output.
    ASSERT_EQ(plugin->Process64(nullptr, nullptr, 32), kResultOk);
    // No change was queued for this block or the one before, yet the gain remains 12 dB, because
    // the effect keeps its parameter values between blocks.
    ASSERT_EQ(plugin->Process64(inputs64, outputs64, 32), kResultOk);
    EXPECT_NEAR(out64[31], 0.5 * std::pow(10.0, 12.0 / 20.0), 1e-12);
}

TEST(Vst3Plugin, BlocksAllocateNothing)
{
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    std::unique_ptr<Vst3Plugin> plugin = MakeTrivial(module);
    ASSERT_TRUE(plugin);
    std::string error;
    ASSERT_TRUE(plugin->Setup(48000.0, 256, Vst::kSample32, error)) << error;
    // The buffers, the plug-in and its setup are all made before the count is taken, so that only
    // the work per block is measured.
    std::vector<float> in(256, 0.25f), out(256);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    Vst::Event event{};
    const long before = allocation_count();
    for (int block = 0; block < 100; ++block)
    {
        ASSERT_TRUE(plugin->SetParam(0, 0.25 + 0.001 * block));
        // The point on the preset parameter makes the effect run LoadPreset in each block, so that
        // path is covered as well as the plain gain change.
        ASSERT_TRUE(plugin->AddParamPoint(1, 10, 0.0));
        ASSERT_TRUE(plugin->AddEvent(event));
        ASSERT_EQ(plugin->Process32(inputs, outputs, 256), kResultOk);
    }
    // Setting parameters, adding points and events, and processing must all work in memory
    // reserved earlier, as an allocation on the audio thread could block it. The passing ASSERTs
    // in the loop fall within the count too.
    EXPECT_EQ(allocation_count(), before);
}

TEST(Vst3Plugin, StateAndPresetsTravelBetweenInstances)
{
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    std::unique_ptr<Vst3Plugin> source = MakeTrivial(module);
    ASSERT_TRUE(source);
    // The list is gathered through IUnitInfo, so its names come in the order of the effect's
    // preset table.
    const std::vector<Vst3ProgramList> lists = source->ProgramLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].programs, (std::vector<std::string>{"Unity", "Quiet"}));

    std::string error;
    ASSERT_TRUE(source->Setup(48000.0, 16, Vst::kSample32, error)) << error;
    ASSERT_TRUE(source->SetParam(1, 0.5)); // preset 1 of 2: "Quiet", -12 dB
    // The block carries no audio; it is run to deliver the preset change, because the effect takes
    // parameters in through process.
    ASSERT_EQ(source->Process32(nullptr, nullptr, 16), kResultOk);
    const Vst::ParamID gainId = source->FindParameter("Gain")->id;
    // The preset moved the Gain parameter as well: -12 dB is stored as 0.25, and 0.25 * 48 - 24
    // gives -12 again.
    EXPECT_NEAR(source->NormalizedToPlain(gainId, source->GetParamNormalized(gainId)), -12.0,
                1e-12);
    EXPECT_EQ(source->ParamText(gainId, GainNormalized(*source, -12.0)), "-12.0000");

    std::vector<std::uint8_t> state;
    ASSERT_EQ(source->GetState(Vst3StateSide::kComponent, state), kResultOk);
    // The effect saves its gain as a single double and nothing else.
    ASSERT_EQ(state.size(), sizeof(double));
    std::unique_ptr<Vst3Plugin> target = MakeTrivial(module);
    ASSERT_TRUE(target);
    ASSERT_EQ(target->SetState(Vst3StateSide::kComponent, state), kResultOk);
    // Exact equality is fair here: both instances get the value from the same formula applied to
    // the same -12.0.
    EXPECT_EQ(target->GetParamNormalized(gainId), source->GetParamNormalized(gainId));
    // A blob cut short is refused.
    state.pop_back();
    // Seven of eight bytes are left. The effect sees the short count, returns kResultFalse and
    // keeps its gain.
    EXPECT_EQ(target->SetState(Vst3StateSide::kComponent, state), kResultFalse);
}

TEST(Vst3Plugin, ReleasesEverythingAndTheModuleUnloads)
{
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    // Copied, because the path is still needed after the module object is gone.
    const std::string library = module->LibraryPath();
    // This points into the library, so it is called while the plug-in lives and not after the
    // unload below.
    const auto liveCount = ModuleFunction<int (*)()>(*module, "TrivialEffectLiveCount");
    ASSERT_NE(liveCount, nullptr);
    std::unique_ptr<Vst3Plugin> plugin = MakeTrivial(module);
    ASSERT_TRUE(plugin);
    std::string error;
    ASSERT_TRUE(plugin->Setup(48000.0, 8, Vst::kSample32, error)) << error;
    ASSERT_EQ(plugin->Process32(nullptr, nullptr, 8), kResultOk);
    EXPECT_EQ(liveCount(), 1);
    // Our own references keep the host's two objects alive after the plug-in is destroyed, so that
    // their counts can be read at the end.
    InterfacePtr<HostApplication> host = InterfacePtr<HostApplication>::Share(&plugin->Host());
    InterfacePtr<HostComponentHandler> handler =
        InterfacePtr<HostComponentHandler>::Share(&plugin->Handler());

    // The plug-in keeps the module: dropping the module's owner unloads nothing yet.
    module.reset();
    EXPECT_TRUE(LibraryIsLoaded(library));
    // The plug-in held the last reference to the module, so destroying it must also unload the
    // library.
    plugin.reset();
    EXPECT_FALSE(LibraryIsLoaded(library));
    // The plug-in gave back the context and the handler it kept: ours is the last reference.
    EXPECT_EQ(host->addRef(), 2u);
    EXPECT_EQ(host->release(), 1u);
    EXPECT_EQ(handler->addRef(), 2u);
    EXPECT_EQ(handler->release(), 1u);
}

TEST(Vst3Plugin, SeparateControllerIsMadeInformedAndReleased)
{
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    const auto liveCount = ModuleFunction<int (*)()>(*module, "TrivialEffectLiveCount");
    ASSERT_NE(liveCount, nullptr);
    std::string error;
    // Index 1 is TrivialSplit in the factory's order. It refuses the controller interfaces, so the
    // host has to create the controller from the class id that the component names.
    std::unique_ptr<Vst3Plugin> plugin = module->CreatePlugin(1, error); // TrivialSplit
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->Initialize(error)) << error;
    EXPECT_FALSE(plugin->SingleComponent());
    ASSERT_NE(plugin->Controller(), nullptr);
    // One component and one controller, both counted by the module.
    EXPECT_EQ(liveCount(), 2);
    // Only Gain comes from the separate controller. The component hides IUnitInfo, so there is no
    // unit information either.
    ASSERT_EQ(plugin->Parameters().size(), 1u);
    EXPECT_EQ(plugin->UnitInfo(), nullptr);

    // A component state also reaches the controller.
    double gainDb = -6.0;
    std::vector<std::uint8_t> state(sizeof(gainDb));
    // Builds by hand the same eight bytes that the component's getState would write.
    std::memcpy(state.data(), &gainDb, sizeof(gainDb));
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kComponent, state), kResultOk);
    // This value is read from the controller, so it shows that the state was passed on to it and
    // not just to the component.
    EXPECT_NEAR(plugin->NormalizedToPlain(0, plugin->GetParamNormalized(0)), -6.0, 1e-12);
    ASSERT_TRUE(plugin->Setup(48000.0, 4, Vst::kSample32, error)) << error;
    std::vector<float> in(4, 1.0f), out(4);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    ASSERT_EQ(plugin->Process32(inputs, outputs, 4), kResultOk);
    // The audio proves the other half: the component took the same state, and an input of 1.0
    // comes out at about 0.501.
    EXPECT_NEAR(out[3], std::pow(10.0, -6.0 / 20.0), 1e-6);

    // Disconnected and terminated, the two halves hold no references to each other.
    plugin.reset();
    // Had the halves kept references to each other, neither count could reach zero and both
    // objects would remain.
    EXPECT_EQ(liveCount(), 0);
}

TEST(Vst3Plugin, InstancesAreDestroyedBeforeTheModuleGoes)
{
    // Held to the end of the test, so the library is still loaded and liveCount can be called
    // after both plug-ins are gone.
    std::shared_ptr<Vst3Module> module = LoadTrivial();
    ASSERT_TRUE(module);
    const auto liveCount = ModuleFunction<int (*)()>(*module, "TrivialEffectLiveCount");
    ASSERT_NE(liveCount, nullptr);
    {
        std::unique_ptr<Vst3Plugin> first = MakeTrivial(module);
        std::unique_ptr<Vst3Plugin> second = MakeTrivial(module);
        // Two independent instances come from one loaded module; the end of the block destroys
        // both.
        EXPECT_EQ(liveCount(), 2);
    }
    EXPECT_EQ(liveCount(), 0);
}
