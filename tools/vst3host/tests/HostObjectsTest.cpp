// The host's own objects: reference counting, streams, parameter queues, the component handler
// and the host application.
#include "vst3/api/IMessage.h"
#include "vst3host/HostApplication.h"
#include "vst3host/HostComponentHandler.h"
#include "vst3host/HostParameterChanges.h"
#include "vst3host/HostStream.h"
#include "vst3host/HostText.h"
#include "vst3host/InterfacePtr.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Steinberg;
using namespace vst3host;

TEST(HostObject, QueryInterfaceKeepsOneIdentityAndCountsReferences)
{
    // MakeHostObject's result goes straight into an InterfacePtr, which holds the first reference;
    // the count checked further down starts from that one.
    InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    void* unknown = nullptr;
    void* plain = nullptr;
    void* third = nullptr;
    ASSERT_EQ(handler->queryInterface(FUnknown::iid, &unknown), kResultOk);
    ASSERT_EQ(handler->queryInterface(Vst::IComponentHandler::iid, &plain), kResultOk);
    ASSERT_EQ(handler->queryInterface(Vst::IComponentHandler3::iid, &third), kResultOk);
    // FUnknown from the object is the first interface; the second interface has its own pointer.
    EXPECT_EQ(unknown, plain);
    // A C++ object with two interface bases has two base addresses, so equal pointers here would
    // mean that one of the interfaces was answered with the wrong address.
    EXPECT_NE(third, plain);
    // COM identity: asking for FUnknown through any interface must give the same pointer, since
    // comparing FUnknown pointers is how two interfaces are recognised as one object. The void* is
    // cast back to exactly the interface that was asked for; another type would use the wrong
    // vtable.
    EXPECT_EQ(static_cast<Vst::IComponentHandler3*>(third)->queryInterface(FUnknown::iid, &unknown),
              kResultOk);
    EXPECT_EQ(unknown, plain);
    EXPECT_EQ(handler->addRef(), 6u); // ours, four queries, this one
    // Five releases undo the four queries and the addRef, taking the count from 6 to 1; the
    // InterfacePtr drops that last one.
    for (int i = 0; i < 5; ++i)
        handler->release();

    // Starts non-null so that the null check below proves that a refused query clears the output
    // pointer.
    void* none = &unknown;
    EXPECT_EQ(handler->queryInterface(Vst::IHostApplication::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    // Without context menus the handler hides IComponentHandler3.
    InterfacePtr<HostComponentHandler> plainHandler = MakeHostObject<HostComponentHandler>(false);
    EXPECT_FALSE(plainHandler.Query<Vst::IComponentHandler3>());
    EXPECT_TRUE(plainHandler.Query<Vst::IComponentHandler>());
}

TEST(HostStream, ReadsWritesSeeksAndPlaysReadFaults)
{
    InterfacePtr<HostStream> stream = MakeHostObject<HostStream>();
    char text[] = "abcdef";
    int32 count = -1;
    ASSERT_EQ(stream->write(text, 6, &count), kResultOk);
    EXPECT_EQ(count, 6);
    int64 position = -1;
    // The stream holds 6 bytes, and a seek to 8 is still accepted; the gap is filled by the next
    // write, not by the seek.
    ASSERT_EQ(stream->seek(8, IBStream::kIBSeekSet, &position), kResultOk);
    ASSERT_EQ(stream->write(text, 2, nullptr), kResultOk); // past the end: zeros fill the gap
    EXPECT_EQ(stream->Bytes(),
              (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'a', 'b'}));
    // The stream is now 10 bytes long, so -11 from the end would be position -1 and is refused,
    // while -3 gives position 7.
    EXPECT_EQ(stream->seek(-11, IBStream::kIBSeekEnd, nullptr), kInvalidArgument);
    ASSERT_EQ(stream->seek(-3, IBStream::kIBSeekEnd, &position), kResultOk);
    EXPECT_EQ(position, 7);

    char buffer[8] = {};
    // Three bytes lie between position 7 and the end at 10, so a request for 8 succeeds with a
    // count of 3. Callers must look at the count, not just the result.
    ASSERT_EQ(stream->read(buffer, 8, &count), kResultOk); // stops at the end
    EXPECT_EQ(count, 3);
    ASSERT_EQ(stream->read(buffer, 8, &count), kResultOk); // at the end: success, nothing
    EXPECT_EQ(count, 0);
    ASSERT_EQ(stream->tell(&position), kResultOk);
    EXPECT_EQ(position, 10);

    // Both faults deliver zero bytes at the fault position and differ in the result code alone:
    // one admits the failure, the other claims success.
    struct Case
    {
        HostStream::ReadFault fault;
        tresult secondResult;
    };
    const Case cases[] = {{HostStream::ReadFault::kReportFailure, kResultFalse},
                          {HostStream::ReadFault::kDeliverNothing, kResultOk}};
    for (const Case& c : cases)
    {
        // The stream was left at its end by the reads above, or at 4 by the previous case, so each
        // case goes back to the start before it sets its fault.
        stream->Rewind();
        stream->SetReadFault(4, c.fault);
        char four[4] = {};
        ASSERT_EQ(stream->read(four, 6, &count), kResultOk); // stops at the fault position
        EXPECT_EQ(count, 4);
        // Reset so that the zero below must have been written by the failing read and can't be
        // left over.
        count = -1;
        EXPECT_EQ(stream->read(four, 4, &count), c.secondResult);
        EXPECT_EQ(count, 0);
        // A read that delivers nothing must not move the position either.
        EXPECT_EQ(stream->Position(), 4);
    }
}

TEST(HostParameterChanges, QueuesKeepOffsetOrderAndFixedCapacity)
{
    // Capacity is fixed at creation: two queues of three points each, as the refusals below show.
    InterfacePtr<HostParameterChanges> changes = MakeHostObject<HostParameterChanges>(2, 3);
    EXPECT_TRUE(changes->AddChange(7, 100, 0.3));
    EXPECT_TRUE(changes->AddChange(7, 0, 0.1));
    // Replacing takes no new slot: after these three calls the queue holds two points, so the one
    // at offset 50 still fits as the third.
    EXPECT_TRUE(changes->AddChange(7, 100, 0.4)); // same offset: replaces the value
    EXPECT_TRUE(changes->AddChange(7, 50, 0.2));
    EXPECT_FALSE(changes->AddChange(7, 60, 0.5)); // three points per queue
    EXPECT_TRUE(changes->AddChange(9, 0, 1.0));
    EXPECT_FALSE(changes->AddChange(11, 0, 1.0)); // two queues
    ASSERT_EQ(changes->getParameterCount(), 2);

    Vst::IParamValueQueue* queue = changes->getParameterData(0);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterId(), 7u);
    ASSERT_EQ(queue->getPointCount(), 3);
    // The points went in as 100, 0, 100, 50 and must come out sorted by offset, with 0.4 in place
    // of the replaced 0.3.
    const int32 offsets[] = {0, 50, 100};
    const double values[] = {0.1, 0.2, 0.4};
    for (int32 i = 0; i < 3; ++i)
    {
        int32 offset = -1;
        Vst::ParamValue value = -1.0;
        ASSERT_EQ(queue->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, offsets[i]);
        EXPECT_EQ(value, values[i]);
    }
    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    // Index 3 is one past the last point, and queue index 2 below is one past the last queue; both
    // are refused without a crash.
    EXPECT_EQ(queue->getPoint(3, offset, value), kResultFalse);
    EXPECT_EQ(changes->getParameterData(2), nullptr);

    int32 index = -1;
    // Both queues are taken, yet this succeeds, because parameter 9 already has a queue and gets
    // that one back, with its index, instead of a new one.
    EXPECT_EQ(changes->addParameterData(9, index), changes->getParameterData(1));
    EXPECT_EQ(index, 1);
    changes->Clear();
    EXPECT_EQ(changes->getParameterCount(), 0);
    // Parameter 11 was refused above for lack of a queue. A point count of 1 also shows that the
    // three old points of the first queue are gone.
    ASSERT_TRUE(changes->AddChange(11, 0, 0.5)); // a cleared queue serves a new parameter
    EXPECT_EQ(changes->getParameterData(0)->getPointCount(), 1);
}

TEST(HostComponentHandler, RecordsEditsRestartsAndMenus)
{
    InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    handler->beginEdit(3);
    handler->performEdit(3, 0.25);
    handler->endEdit(3);
    handler->restartComponent(Vst::kLatencyChanged);
    const std::vector<HostComponentHandler::Edit> edits = handler->Edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, HostComponentHandler::Edit::kBegin);
    EXPECT_EQ(edits[1].kind, HostComponentHandler::Edit::kPerform);
    EXPECT_EQ(edits[1].value, 0.25);
    EXPECT_EQ(edits[2].kind, HostComponentHandler::Edit::kEnd);
    EXPECT_EQ(edits[2].id, 3u);
    EXPECT_EQ(handler->Restarts(), std::vector<int32>{Vst::kLatencyChanged});

    const Vst::ParamID id = 4;
    Vst::IContextMenu* menu = handler->createContextMenu(nullptr, &id);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->popup(10, 20), kResultOk);
    // A count of zero means that the caller held the sole reference, so the menu dies here. What
    // it recorded is read from the handler afterwards.
    EXPECT_EQ(menu->release(), 0u);
    ASSERT_EQ(handler->MenuRequests().size(), 1u);
    EXPECT_TRUE(handler->MenuRequests()[0].hasParam);
    EXPECT_EQ(handler->MenuRequests()[0].id, 4u);
    ASSERT_EQ(handler->Popups().size(), 1u);
    EXPECT_EQ(handler->Popups()[0].y, 20);
    EXPECT_EQ(handler->addRef(), 2u); // the menu gave back its reference to the handler
    handler->release();
}

TEST(HostApplication, NamesItselfAndMakesMessages)
{
    InterfacePtr<HostApplication> host = MakeHostObject<HostApplication>("Cubase \xC3\xA9");
    Vst::String128 name = {};
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(name), "Cubase \xC3\xA9");
    // Seven one-byte characters come first, so the two UTF-8 bytes C3 A9 must become the single
    // unit at index 7.
    EXPECT_EQ(name[7], 0xE9);
    // String128 has 128 units and one is needed for the terminator, so 127 of the 200 characters
    // remain.
    host->SetName(std::string(200, 'x'));
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(name), std::string(127, 'x'));
    host->SetName(std::nullopt); // a host without a name
    EXPECT_EQ(host->getName(name), kResultFalse);
    // The buffer still held 127 letters from the call before, so a zero first unit shows that the
    // failing call emptied it.
    EXPECT_EQ(name[0], 0);

    TUID messageId;
    // TUID is a plain array and can't be assigned, hence the copy. The same id serves as the class
    // to create and the interface wanted.
    std::memcpy(messageId, Vst::IMessage::iid.bytes, sizeof(TUID));
    void* object = nullptr;
    ASSERT_EQ(host->createInstance(messageId, messageId, &object), kResultOk);
    // By the COM rule a created object comes with a reference that the caller owns. It goes into a
    // smart pointer at once, so a failing ASSERT further down can't leak it.
    InterfacePtr<Vst::IMessage> message =
        InterfacePtr<Vst::IMessage>::Adopt(static_cast<Vst::IMessage*>(object));
    message->setMessageID("level");
    EXPECT_STREQ(message->getMessageID(), "level");
    Vst::IAttributeList* attributes = message->getAttributes();
    ASSERT_EQ(attributes->setFloat("peak", 0.5), kResultOk);
    double peak = 0.0;
    ASSERT_EQ(attributes->getFloat("peak", peak), kResultOk);
    EXPECT_EQ(peak, 0.5);
    // The value was stored as a float; reading it as an integer fails instead of converting.
    int64 wrongKind = 0;
    EXPECT_EQ(attributes->getInt("peak", wrongKind), kResultFalse);
    ASSERT_EQ(attributes->setString("name", u"Threshold"), kResultOk);
    Vst::TChar shortText[4] = {};
    // The size is in bytes, not characters: 8 bytes are four units, which leaves room for three
    // letters and the terminator.
    ASSERT_EQ(attributes->getString("name", shortText, sizeof(shortText)), kResultOk);
    EXPECT_EQ(std::u16string(shortText), u"Thr");

    TUID other;
    std::memcpy(other, Vst::IComponentHandler::iid.bytes, sizeof(TUID));
    // Any non-null address will do here; the refused call has to reset it to null.
    object = &peak;
    EXPECT_EQ(host->createInstance(other, other, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST(HostText, ConvertsBetweenUtf8AndUtf16)
{
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8, which covers each sequence length.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"; // A, e acute, euro, G clef
    const std::u16string wide = Utf8ToUtf16(text);
    // The G clef is U+1D11E, beyond 16 bits: less 0x10000 it is 0xD11E, whose top part 0x34 gives
    // 0xD834 and whose low ten bits 0x11E give 0xDD1E.
    EXPECT_EQ(wide, (std::u16string{u'A', 0xE9, 0x20AC, 0xD834, 0xDD1E}));
    EXPECT_EQ(Utf16ToUtf8(wide.c_str(), wide.size()), text);
    // The byte FF can't occur in valid UTF-8, so it becomes the replacement character U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(1, 0xFFFD));
    const char16_t lone[] = {0xD834, u'x', 0};
    // The first half of a pair without its second half is replaced, and the letter after it
    // survives. The length 3 counts the zero, which ends the text.
    EXPECT_EQ(Utf16ToUtf8(lone, 3), "\xEF\xBF\xBDx");
    // A pair that would be cut at unit 127 is left out whole.
    Vst::String128 field;
    // 126 letters plus a pair need 128 units, one more than the 127 that fit before the
    // terminator.
    CopyToString128(std::string(126, 'a') + "\xF0\x9D\x84\x9E", field);
    EXPECT_EQ(std::u16string(field), std::u16string(126, u'a'));
    // Stops at the given field size even when no terminator was met.
    EXPECT_EQ(FixedText("abc", 2), "ab");
}
