#include "scenery/store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/fatal.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderLength = 50;
// Fills the temporary file beforehand, so that bytes the store skips can be told from bytes it
// writes.
constexpr uint8_t kUntouched = 0xEE;

// The temporary file, counting what the store asks of it.
class CountingFile : public File {
 public:
  explicit CountingFile(std::unique_ptr<File> file) : file_(std::move(file)) {}
  FileError Length(uint64_t* length) override { return file_->Length(length); }
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    ++reads;
    return file_->ReadAt(position, out, got);
  }
  FileError WriteAt(uint64_t position, std::span<const uint8_t> data) override {
    ++writes;
    return file_->WriteAt(position, data);
  }
  bool TryLockExclusive() override { return file_->TryLockExclusive(); }
  FileError Close() override { return file_->Close(); }

  int reads = 0;
  int writes = 0;

 private:
  std::unique_ptr<File> file_;
};

// A store as the report leaves it: a header copy whose words disagree with the filler around
// them, chain offsets and a size word chosen so that a change of 7 carries into the high byte.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.resize(200);
    for (size_t i = 0; i < source_.size(); ++i) source_[i] = static_cast<uint8_t>(i);
    // Earlier contents of the temporary file are not cleared.
    fs_.AddFile("vek.xxx", Bytes(100, kUntouched));
    std::unique_ptr<File> temporary;
    ASSERT_EQ(fs_.Open("vek.xxx", OpenMode::kUpdate, &temporary), FileError::kNone);
    temporary_ = std::make_unique<CountingFile>(std::move(temporary));
    store_ = std::make_unique<ElementStore>();
    store_->Attach(source_, temporary_.get());
    store_->headerBlock.assign(kHeaderLength, 0x5A);
    store_->sizeWord = 0x12F9;
    WriteWord(store_->headerBlock, kSizeWordOffset, 0x12F9);
    for (int cls = 1; cls <= kClassCount; ++cls) {
      const uint32_t offset = 0x100 * static_cast<uint32_t>(cls) + 0xFA;
      store_->Class(cls).chainStart = offset;
      WriteWord(store_->headerBlock, ChainOffsetField(cls), static_cast<int32_t>(offset));
    }
    // Polygons 1 to 5 at 100, 110, ... 140, ten bytes each.
    for (uint32_t n = 0; n < 5; ++n) {
      store_->IndexElement(kPolygonClass, {.start = 100 + 10 * n,
                                           .end = 109 + 10 * n,
                                           .length = 10,
                                           .range = 128,
                                           .replacement = 0,
                                           .color = 3});
    }
  }

  // The temporary file once the bodies stored so far are written, as before a save.
  Bytes Temporary() {
    // This really writes the queued bodies, so a test that calls it changes where later reads find
    // them.
    store_->WritePending();
    return fs_.FileBytes("vek.xxx");
  }

  // The failure of a fatal stop inside action, or nothing.
  static std::optional<Failure> StopOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const FatalStop& stop) {
      // Only FatalStop is turned into a result; any other exception escapes and fails the test.
      return stop.failure;
    }
    return std::nullopt;
  }

  MemoryFileSystem fs_;
  Bytes source_;
  std::unique_ptr<CountingFile> temporary_;
  // Declared last so that it is destroyed first, while the files it was given still exist.
  std::unique_ptr<ElementStore> store_;
};

Bytes Pattern(size_t length, uint8_t first) {
  Bytes body(length);
  // Values wrap after 255, so long bodies repeat every 256 bytes.
  for (size_t i = 0; i < length; ++i) body[i] = static_cast<uint8_t>(first + i);
  return body;
}

TEST_F(StoreTest, UnchangedBodyIsTheSourceRecord) {
  EXPECT_EQ(store_->GetElement(kPolygonClass, 3), Pattern(10, 120));
}

// Polygons 1 to 5 lie back to back in the source at 100 to 149; a sixth after a gap at 160.
TEST_F(StoreTest, StretchesOfUnchangedBodiesComeTogether) {
  store_->IndexElement(kPolygonClass, {.start = 160, .end = 169, .length = 10, .range = 128});
  const Bytes stored = Pattern(4, 0xA0);
  store_->StoreElement(kPolygonClass, 3, stored, -6);
  struct Case {
    int first, last;
    int taken;
    Bytes bytes;
  };
  const Case cases[] = {
      {1, 6, 2, Pattern(20, 100)},  // up to the changed third
      {1, 1, 1, Pattern(10, 100)},
      {2, 6, 1, Pattern(10, 110)},
      {3, 6, 1, stored},
      {4, 6, 2, Pattern(20, 130)},  // not across the gap
      {6, 6, 1, Pattern(10, 160)},
  };
  for (int written : {0, 1}) {
    // Written or not, the changed body comes alone.
    if (written == 1) store_->WritePending();
    for (const Case& c : cases) {
      int taken = 0;
      const std::span<const uint8_t> bytes =
          store_->ElementStretch(kPolygonClass, c.first, c.last, &taken);
      EXPECT_EQ(taken, c.taken) << c.first;
      EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.bytes) << c.first;
    }
  }
}

// Gates 1 to 150, a byte each at 20 to 169, fill the table's pieces of 64 entries (numbers 0 to
// 63, 64 to 127) and part of the third; the 70th is changed.
TEST_F(StoreTest, StretchesRunAcrossThePiecesOfTheTable) {
  for (uint32_t at = 20; at < 170; ++at) {
    store_->IndexElement(kGateClass, {.start = at, .end = at, .length = 1, .range = 0});
  }
  store_->StoreElement(kGateClass, 70, Pattern(1, 0xA0), 0);
  struct Case {
    int first, last;
    int taken;
    Bytes bytes;
  };
  const Case cases[] = {
      {1, 150, 69, Pattern(69, 20)},   // over the first piece's end, up to the changed 70th
      {71, 150, 80, Pattern(80, 90)},  // over the second's, to the last
      {1, 66, 66, Pattern(66, 20)},    // to inside the second piece
      {63, 64, 2, Pattern(2, 82)},     // the first piece's last and the second's first
      {128, 128, 1, Pattern(1, 147)},  // the third's first alone
  };
  for (const Case& c : cases) {
    int taken = 0;
    const std::span<const uint8_t> bytes =
        store_->ElementStretch(kGateClass, c.first, c.last, &taken);
    EXPECT_EQ(taken, c.taken) << c.first;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.bytes) << c.first;
  }
}

TEST_F(StoreTest, StoreMovesTheLaterClassesAndTheSizeWord) {
  const Bytes before = store_->headerBlock;
  store_->StoreElement(kPolygonClass, 5, Pattern(17, 1), 7);

  EXPECT_EQ(store_->sizeWord, 0x1300u);
  EXPECT_EQ(store_->Class(1).chainStart, 0x1FAu);
  EXPECT_EQ(store_->Class(2).chainStart, 0x2FAu);
  for (int cls = 3; cls <= kClassCount; ++cls) {
    // For class 3, 0x3FA + 7 = 0x401, which is 0x100 * 4 + 1.
    EXPECT_EQ(store_->Class(cls).chainStart, 0x100u * static_cast<uint32_t>(cls + 1) + 1) << cls;
  }
  Bytes expected = before;
  expected[0] = 0x00;
  expected[1] = 0x13;
  for (int cls = 3; cls <= kClassCount; ++cls) {
    expected[ChainOffsetField(cls)] = 0x01;
    expected[ChainOffsetField(cls) + 1] = static_cast<uint8_t>(cls + 1);
  }
  EXPECT_EQ(store_->headerBlock, expected);
  for (size_t i = 0; i < kHeaderLength; ++i) {
    // Bytes 0 and 1 are the size word, and 12 to 25 are the seven offsets of classes 3 to 9. The
    // carry changes both bytes of each word, so a rewritten byte can't go unnoticed by keeping its
    // old value.
    const bool rewritten = i <= 1 || (i >= 12 && i <= 25);
    EXPECT_EQ(store_->headerBlock[i] != before[i], rewritten) << "byte " << i;
  }
}

TEST_F(StoreTest, StoreIntoTheLastClassMovesOnlyTheSizeWord) {
  const Bytes before = store_->headerBlock;
  // Appending takes no size change: the whole body counts as growth, here 7 bytes. Element numbers
  // start at 1.
  const int number = store_->AppendElement(kBuildingClass, Pattern(7, 1));
  EXPECT_EQ(number, 1);
  Bytes expected = before;
  expected[0] = 0x00;
  expected[1] = 0x13;
  EXPECT_EQ(store_->headerBlock, expected);
  // A class's own start stays put when its contents grow; only the classes behind it move.
  EXPECT_EQ(store_->Class(kBuildingClass).chainStart, 0x9FAu);
}

TEST_F(StoreTest, EveryStoreUsesANewRowAfterOneUnwrittenByte) {
  store_->StoreElement(kPolygonClass, 2, Pattern(10, 1), 0);
  store_->StoreElement(kPolygonClass, 2, Pattern(10, 101), 0);

  // Rows are never reused here: the second store of polygon 2 leaves the first body in the file
  // and points the element at row 2.
  EXPECT_EQ(store_->rowsInUse(), 2);
  EXPECT_EQ(store_->Entry(kPolygonClass, 2).replacement, 2);
  EXPECT_EQ(store_->Replacement(1).position, 0u);
  EXPECT_EQ(store_->Replacement(2).position, 11u);
  EXPECT_EQ(store_->GetElement(kPolygonClass, 2), Pattern(10, 101));
  Bytes expected(100, kUntouched);
  const Bytes first = Pattern(10, 1);
  const Bytes second = Pattern(10, 101);
  std::copy(first.begin(), first.end(), expected.begin());
  // The first body fills bytes 0 to 9 and byte 10 is skipped, so the second begins at 11. Byte 10
  // must still hold the filler.
  std::copy(second.begin(), second.end(), expected.begin() + 11);
  EXPECT_EQ(Temporary(), expected);
  // The index still describes the source record.
  EXPECT_EQ(store_->Entry(kPolygonClass, 2).start, 110u);
  EXPECT_EQ(store_->Entry(kPolygonClass, 2).length, 10);
}

TEST_F(StoreTest, DeletingTwiceStoresASecondEmptyBodyWithoutMovingTheHeader) {
  store_->StoreElement(kPolygonClass, 4, {}, -10);
  EXPECT_TRUE(store_->GetElement(kPolygonClass, 4).empty());
  const Bytes once = store_->headerBlock;
  EXPECT_EQ(ReadUnsignedWord(once, ChainOffsetField(3)), 0x3FA - 10);

  // The change must come from the current body, not from the index, which still says 10 bytes.
  // Using the index would take 10 off the header a second time.
  const int32_t delta = -static_cast<int32_t>(store_->GetElement(kPolygonClass, 4).size());
  store_->StoreElement(kPolygonClass, 4, {}, delta);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(store_->headerBlock, once);
  EXPECT_EQ(store_->rowsInUse(), 2);
  // An empty body still takes its unwritten byte.
  EXPECT_EQ(store_->Replacement(2).position, 1u);
  EXPECT_EQ(store_->Count(kPolygonClass), 5);
  EXPECT_EQ(Temporary(), Bytes(100, kUntouched));
}

TEST_F(StoreTest, AddedElementHasAnEmptyIndexEntry) {
  const int number = store_->AppendElement(kLineClass, Pattern(30, 1));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(store_->Count(kLineClass), 1);
  // The entry stays zero because there is no source record behind it; the body is reached through
  // its row alone.
  const ElementEntry& entry = store_->Entry(kLineClass, 1);
  EXPECT_EQ(entry.color, 0);
  EXPECT_EQ(entry.range, 0);
  EXPECT_EQ(entry.start, 0u);
  EXPECT_EQ(entry.length, 0);
  EXPECT_EQ(store_->GetElement(kLineClass, 1), Pattern(30, 1));
  EXPECT_EQ(store_->AppendElement(kPolygonClass, Pattern(3, 1)), 6);
}

TEST_F(StoreTest, FullClassIsSubscriptOutOfRange) {
  // Starts at 6 because the fixture has already indexed five polygons. Sharing one source record
  // is fine, since only the count matters.
  for (int n = 6; n <= kMaxElements; ++n) {
    store_->IndexElement(kPolygonClass, {.start = 100, .end = 109, .length = 10});
  }
  EXPECT_EQ(StopOf([&] { store_->IndexElement(kPolygonClass, {}); }),
            Failure::kSubscriptOutOfRange);
  EXPECT_EQ(StopOf([&] { store_->AppendElement(kPolygonClass, Pattern(10, 1)); }),
            Failure::kSubscriptOutOfRange);
  EXPECT_EQ(store_->Count(kPolygonClass), kMaxElements);
  // The class limit is checked before a row is claimed or the size word moves, so the refused
  // append leaves no trace.
  EXPECT_EQ(store_->rowsInUse(), 0);
  EXPECT_EQ(store_->sizeWord, 0x12F9u);
}

TEST_F(StoreTest, SixHundredAndFirstStoredBodyIsSubscriptOutOfRange) {
  // Empty bodies with no size change use up the rows while the header stays as it was.
  for (int i = 0; i < kMaxReplacements; ++i) store_->StoreElement(kPolygonClass, 1, {}, 0);
  const Bytes temporary = Temporary();
  EXPECT_EQ(StopOf([&] { store_->StoreElement(kPolygonClass, 1, Pattern(10, 1), 0); }),
            Failure::kSubscriptOutOfRange);
  EXPECT_EQ(StopOf([&] { store_->AppendElement(kLineClass, Pattern(10, 1)); }),
            Failure::kSubscriptOutOfRange);
  EXPECT_EQ(store_->rowsInUse(), kMaxReplacements);
  // The append must notice the missing row before it adds to the class, or the count would include
  // an element without a body.
  EXPECT_EQ(store_->Count(kLineClass), 0);
  EXPECT_EQ(Temporary(), temporary);
}

TEST_F(StoreTest, FailedWriteToTheTemporaryFileIsDiskFullWhenTheBodiesAreWritten) {
  // One byte less than the body needs. The append still succeeds, because the write, and with it
  // the failure, comes later.
  fs_.LimitSize("vek.xxx", 100);
  EXPECT_EQ(store_->AppendElement(kLineClass, Pattern(101, 1)), 1);
  // Still readable until the write.
  EXPECT_EQ(store_->GetElement(kLineClass, 1), Pattern(101, 1));
  EXPECT_EQ(StopOf([&] { store_->WritePending(); }), Failure::kDiskFull);
  // Written once: nothing is left to write again.
  EXPECT_EQ(StopOf([&] { store_->WritePending(); }), std::nullopt);
}

// Below the file's earlier end the byte after each body keeps what the file held there, so those
// bodies are written one by one; from the first body whose byte lies beyond it, all go in one
// write, and the bytes after them read 0. The file is never read.
TEST_F(StoreTest, BodiesGoToTheTemporaryFileInAsFewWritesAsItsEarlierBytesAllow) {
  store_->StoreElement(kPolygonClass, 1, Pattern(40, 1), 30);
  store_->StoreElement(kPolygonClass, 2, {}, -10);
  store_->StoreElement(kPolygonClass, 3, Pattern(48, 2), 38);
  store_->StoreElement(kPolygonClass, 4, Pattern(20, 3), 10);
  store_->StoreElement(kPolygonClass, 5, Pattern(5, 4), -5);
  store_->StoreElement(kPolygonClass, 5, {}, -5);
  EXPECT_EQ(temporary_->writes, 0);
  Bytes expected = Pattern(40, 1);
  expected.push_back(kUntouched);
  expected.push_back(kUntouched);  // the empty body's byte
  const Bytes third = Pattern(48, 2);
  expected.insert(expected.end(), third.begin(), third.end());
  expected.push_back(kUntouched);  // at 90, below the earlier end
  const Bytes fourth = Pattern(20, 3);
  expected.insert(expected.end(), fourth.begin(), fourth.end());
  expected.push_back(0);  // at 111, beyond it
  const Bytes fifth = Pattern(5, 4);
  expected.insert(expected.end(), fifth.begin(), fifth.end());
  EXPECT_EQ(Temporary(), expected);
  EXPECT_EQ(temporary_->writes, 3);
  // Nothing is left to write; a body stored later goes in one write of its own.
  EXPECT_EQ(Temporary(), expected);
  store_->StoreElement(kBuildingClass, 1, Pattern(3, 5), 3);
  expected.push_back(0);
  expected.push_back(0);  // the byte after the empty body
  const Bytes sixth = Pattern(3, 5);
  expected.insert(expected.end(), sixth.begin(), sixth.end());
  EXPECT_EQ(Temporary(), expected);
  EXPECT_EQ(temporary_->writes, 4);
  EXPECT_EQ(temporary_->reads, 0);
  EXPECT_EQ(store_->GetElement(kPolygonClass, 4), fourth);
}

// Bodies no element holds any more leave memory once they are written; the current ones stay,
// every body keeps its place in the file, and the file is never read back.
TEST_F(StoreTest, SupersededBodiesAreWrittenAndLetGoWhenManyAreKept) {
  // The first body covers the file's earlier bytes: the rest is bodies with a 0 between them.
  Bytes expected;
  for (int i = 0; i < 20; ++i) {
    const Bytes body = Pattern(30000, static_cast<uint8_t>(i));
    store_->StoreElement(kPolygonClass, 1 + i % 2, body, 0);
    if (i > 0) expected.push_back(0);
    expected.insert(expected.end(), body.begin(), body.end());
  }
  // Passing the bytes kept wrote the bodies up to then.
  EXPECT_GT(temporary_->writes, 0);
  EXPECT_EQ(store_->GetElement(kPolygonClass, 1), Pattern(30000, 18));
  EXPECT_EQ(store_->GetElement(kPolygonClass, 2), Pattern(30000, 19));
  EXPECT_EQ(Temporary(), expected);
  EXPECT_EQ(temporary_->reads, 0);
}

TEST_F(StoreTest, ChangesTheHeaderCannotDescribeAreOverflowBeforeAnythingIsStored) {
  struct Case {
    const char* what;
    int cls;
    size_t length;
    int32_t sizeDelta;
    uint32_t sizeWord;
  };
  // Each row breaks one limit by the smallest amount: 65516 + 20 = 65536, 19 - 20 = -1, and 0x3FA
  // - 0x3FB = -1 for the chain offset of class 3. In that third row the size word stays positive
  // at 0xEFE, so only the chain offsets can cause the stop. The last row changes no size, which
  // leaves the body's length as the only reason.
  const Case cases[] = {
      {"size word past 65535", kBuildingClass, 20, 20, 65516},
      {"size word below 0", kBuildingClass, 0, -20, 19},
      {"chain offset below 0", kNavaidClass, 0, -0x3FB, 0x12F9},
      {"body over 32767 bytes", kBuildingClass, 32768, 0, 0x12F9},
  };
  for (const Case& c : cases) {
    // Only the field is set, not the header copy, so the copy is compared with its own snapshot
    // and not with this number.
    store_->sizeWord = c.sizeWord;
    const Bytes header = store_->headerBlock;
    EXPECT_EQ(StopOf([&] { store_->StoreElement(c.cls, 1, Bytes(c.length, 1), c.sizeDelta); }),
              Failure::kOverflow)
        << c.what;
    EXPECT_EQ(store_->rowsInUse(), 0) << c.what;
    EXPECT_EQ(store_->sizeWord, c.sizeWord) << c.what;
    EXPECT_EQ(store_->headerBlock, header) << c.what;
    EXPECT_EQ(store_->Entry(c.cls, 1).replacement, 0) << c.what;
  }
  EXPECT_EQ(Temporary(), Bytes(100, kUntouched));
  // The limits themselves still fit.
  store_->sizeWord = 65515;
  store_->StoreElement(kBuildingClass, 1, Pattern(20, 1), 20);
  EXPECT_EQ(store_->sizeWord, 65535u);
  // Makes room again: from 65535 the next body would overflow the size word, and the limit on body
  // length would not be what is tested.
  store_->sizeWord = 0x1000;
  EXPECT_EQ(store_->AppendElement(kBuildingClass, Bytes(32767, 1)), 1);
}

}  // namespace
}  // namespace vek
