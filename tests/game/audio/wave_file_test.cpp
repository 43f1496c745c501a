// wave_file_test.cpp -- the RIFF/WAVE reader against small hand-built files
#include <gtest/gtest.h>

#include "core/wave_file.h"
#include "tests/game/audio/wav_fixture.h"
#include "tests/wave_open.h"

namespace {

// One row of the table that WalksTheChunks runs through. tag, extra and data are compared only
// when opens is true; rows that must fail leave them zero or empty.
struct OpenCase {
    const char *name;
    std::string bytes;
    bool opens;
    uint16_t tag;      // expected when it opens
    std::string extra; // the extra bytes kept after the 18-byte head
    std::string data;  // every sample byte
};

// Contains no zero byte, because a std::string made from a literal ends at the first one.
const std::string kData = "\x01\x02\x03\x04\x05\x06";
const std::string kFmt = Chunk("fmt ", FmtHead(1, 1, 22050, 16));

std::vector<OpenCase> OpenCases()
{
    // So near to 2^32 that adding 16 in 32-bit arithmetic wraps round to 0; a reader that did so
    // would land back inside the file instead of failing.
    const uint32_t huge = 0xFFFFFFF0u;
    // The first nine rows open, the rest must fail. For PCM the bytes after the 16-byte head are
    // ignored, even an extra size of 7 with nothing behind it. Other tags keep them: "xyz" makes
    // the chunk 16 + 2 + 3 = 21 bytes, and its pad byte has to be skipped to reach the data.
    // FmtCutOff keeps 30 bytes: 12 of RIFF header, 8 of chunk header and 10 of the 16-byte head.
    // In the last row the RIFF size ends before the data chunk, which therefore does not count.
    return {
        {"Pcm16ByteFmt", Riff(kFmt + Chunk("data", kData)), true, 1, "", kData},
        {"Pcm18ByteFmtGetsNoExtra",
         Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16) + U16(7)) + Chunk("data", kData)), true, 1, "",
         kData},
        {"PcmLongFmtTailIsSkipped",
         Riff(Chunk("fmt ", FmtHead(1, 2, 44100, 16) + U16(4) + "junk") + Chunk("data", kData)),
         true, 1, "", kData},
        {"NonPcmKeepsExtraBytes",
         Riff(Chunk("fmt ", FmtHead(2, 1, 22050, 4) + U16(4) + "\xAA\xBB\xCC\xDD") +
              Chunk("data", kData)),
         true, 2, "\xAA\xBB\xCC\xDD", kData},
        {"NonPcmOddExtraIsPadded",
         Riff(Chunk("fmt ", FmtHead(2, 1, 22050, 4) + U16(3) + "xyz") + Chunk("data", kData)), true,
         2, "xyz", kData},
        {"Float16ByteFmtHasNoExtra",
         Riff(Chunk("fmt ", FmtHead(3, 1, 22050, 32)) + Chunk("data", kData)), true, 3, "", kData},
        {"DataBeforeFmt", Riff(Chunk("data", kData) + kFmt), true, 1, "", kData},
        {"ChunksBetweenAreSkipped",
         Riff(Chunk("LIST", "INFOabc") + kFmt + Chunk("fact", U32(16)) + Chunk("junk", "odd") +
              Chunk("data", kData)),
         true, 1, "", kData},
        {"EmptyDataChunk", Riff(kFmt + Chunk("data", "")), true, 1, "", ""},

        {"FmtShorterThan16",
         Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16).substr(0, 14)) + Chunk("data", kData)), false,
         0, "", ""},
        {"NoFmt", Riff(Chunk("data", kData)), false, 0, "", ""},
        {"NoData", Riff(kFmt + Chunk("LIST", "INFO")), false, 0, "", ""},
        {"NotRiff", "RIFX" + Riff(kFmt + Chunk("data", kData)).substr(4), false, 0, "", ""},
        {"NotWave", Riff(kFmt + Chunk("data", kData), "AVI "), false, 0, "", ""},
        {"EmptyFile", "", false, 0, "", ""},
        {"HeaderCutOff", std::string("RIFF\x10\0\0\0WA", 10), false, 0, "", ""},
        {"FmtCutOff", Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16))).substr(0, 30), false, 0, "",
         ""},
        {"ExtraSizeRunsPastFmt",
         Riff(Chunk("fmt ", FmtHead(2, 1, 22050, 4) + U16(200) + "ab") + Chunk("data", kData)),
         false, 0, "", ""},
        {"HugeChunkBeforeData", Riff(kFmt + Chunk("LIST", "INFO", huge) + Chunk("data", kData)),
         false, 0, "", ""},
        {"HugeFmtSize", Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16), huge) + Chunk("data", kData)),
         false, 0, "", ""},
        {"DataOutsideTheRiffForm", Chunk("RIFF", "WAVE" + kFmt) + Chunk("data", kData), false, 0,
         "", ""},
    };
}

// gtest finds this overload through the namespace of OpenCase and prints the case's name instead
// of a dump of its bytes.
void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class WaveOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(WaveOpen, WalksTheChunks)
{
    const OpenCase &c = GetParam();
    std::string path = WriteTemp(std::string(c.name) + ".wav", c.bytes);
    WaveFile wf;
    int32_t hr = OpenWaveFile(wf, path);
    if (!c.opens) {
        EXPECT_EQ(hr, E_FAIL);
        // A failed open must also leave a reason, not just the error code.
        EXPECT_NE(wf.error, nullptr);
        return;
    }
    ASSERT_EQ(hr, WAVE_OK) << wf.error;
    ASSERT_NE(wf.format, nullptr);
    EXPECT_EQ(wf.format->formatTag, c.tag);
    EXPECT_EQ(wf.format->extraSize, c.extra.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(wf.ExtraBytes()), c.extra.size()),
              c.extra);
    EXPECT_EQ(wf.dataChunk.size, c.data.size());
    // Asks for eight bytes more than the chunk holds, so Read has to stop at the chunk's end and
    // report the smaller count. n starts at 99 so that a count left unset would let the surplus
    // bytes into the comparison.
    std::string got(c.data.size() + 8, '\0');
    uint32_t n = 99;
    EXPECT_EQ(wf.Read(uint32_t(got.size()), reinterpret_cast<uint8_t *>(&got[0]), &n), WAVE_OK);
    EXPECT_EQ(got.substr(0, n), c.data);
    wf.Close();
    EXPECT_EQ(wf.format, nullptr);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Files, WaveOpen, testing::ValuesIn(OpenCases()),
                         [](const testing::TestParamInfo<OpenCase> &i) { return i.param.name; });

TEST(WaveFile, MissingFileFailsToOpen)
{
    WaveFile wf;
    EXPECT_EQ(OpenWaveFile(wf, "/nonexistent/nothing.wav"), E_FAIL);
    EXPECT_EQ(wf.format, nullptr);
    // Uses the same object again, so a failed open must not get in the way of the next one.
    EXPECT_EQ(OpenWaveFile(wf, "/tmp"), E_FAIL); // a folder is no file
}

TEST(WaveFile, FormatFieldsAreReadInOrder)
{
    std::string path = WriteTemp(
        "fields.wav", Riff(Chunk("fmt ", FmtHead(1, 2, 44100, 16)) + Chunk("data", "abcd")));
    WaveFile wf;
    ASSERT_EQ(OpenWaveFile(wf, path), WAVE_OK);
    EXPECT_EQ(wf.format->channels, 2);
    EXPECT_EQ(wf.format->samplesPerSec, 44100u);
    // A frame is 2 channels * 16 bits / 8 = 4 bytes, and 44100 * 4 = 176400.
    EXPECT_EQ(wf.format->avgBytesPerSec, 176400u);
    EXPECT_EQ(wf.format->blockAlign, 4);
    EXPECT_EQ(wf.format->bitsPerSample, 16);
}

// Reads in steps continue where the last stopped, across many buffer refills, stop at the
// chunk's end and then hand out nothing more.
TEST(WaveFile, ReadsContinueAcrossRefillsAndStopAtTheChunkEnd)
{
    std::string data;
    // i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each run by one (byte 0 is 0, byte
    // 256 is 1), so a block read twice or skipped shows up.
    for (int i = 0; i < 30000; i++)
        data += char(i * 7 + (i >> 8));
    std::string path =
        WriteTemp("long.wav", Riff(kFmt + Chunk("data", data) + Chunk("LIST", "INFOtail")));
    WaveFile wf;
    ASSERT_EQ(OpenWaveFile(wf, path), WAVE_OK);
    std::string got;
    // A step that does not divide the length: 30000 = 4 * 7001 + 1996, so the fifth read is short
    // and the sixth returns 0 and ends the loop. The LIST chunk behind the data must not leak into
    // it.
    std::vector<uint8_t> step(7001);
    for (;;) {
        uint32_t n = 1234;
        ASSERT_EQ(wf.Read(uint32_t(step.size()), step.data(), &n), WAVE_OK);
        if (n == 0)
            break;
        got.append(reinterpret_cast<char *>(step.data()), n);
    }
    EXPECT_EQ(got, data);
    uint32_t n = 5;
    EXPECT_EQ(wf.Read(10, step.data(), &n), WAVE_OK);
    EXPECT_EQ(n, 0u);
}

TEST(WaveFile, DataClaimingMoreThanTheFileFailsAtTheEnd)
{
    // The header claims 5000 bytes where six follow. Opening does not notice; the read does, and
    // reports 0 bytes rather than the six it could have had.
    std::string path = WriteTemp("claims.wav", Riff(kFmt + Chunk("data", kData, 5000)));
    WaveFile wf;
    ASSERT_EQ(OpenWaveFile(wf, path), WAVE_OK);
    std::vector<uint8_t> buf(5000);
    uint32_t n = 77;
    EXPECT_EQ(wf.Read(5000, buf.data(), &n), E_FAIL);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(wf.dataChunk.size, 0u); // lowered by the request all the same
}

TEST(WaveFile, ReadWithoutAnOpenFileFails)
{
    WaveFile wf;
    uint8_t b[4];
    // Starts nonzero to show that a failing Read still sets the count to 0.
    uint32_t n = 3;
    EXPECT_EQ(wf.Read(4, b, &n), E_FAIL);
    EXPECT_EQ(n, 0u);
}

} // namespace
