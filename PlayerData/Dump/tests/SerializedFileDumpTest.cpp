// The dump shows what the reader read, or why it refused the file, for files the writer and the
// builder made.

#include "PlayerData/Dump/SerializedFileDump.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Writer/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A failed Write() is reported through EXPECT_TRUE, which doesn't stop the test: the returned
// vector is then empty, and the caller's own checks run on no bytes. `setup` gets the writer after
// construction, so it can override the default version text and platform.
std::vector<UInt8> Written(const std::function<void(SerializedFileWriter&)>& setup, UInt32 format = 15)
{
    SerializedFileWriter writer(format);
    setup(writer);
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, nullptr, &error)) << error;
    return bytes;
}

TEST(SerializedFileDumpTest, ShowsTheTablesOfABuiltFile)
{
    // Registration comes first because the builder resolves class names from the JSON and the
    // expected lines show them in brackets after the class ID.
    EnsureDataBuilderClassesRegistered();
    const char* source = R"({"externals": ["library/orvex default resources"],
        "objects": [{"class": "PlayerSettings"}, {"name": "G", "class": "GameObject", "fields": {"m_Name": "G"}}]})";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "s.json", {}, bytes, error)) << error;
    std::string text;
    ASSERT_TRUE(DumpSerializedFile(bytes, "mainData", {}, text));
    // Fragments rather than whole lines: each stops before sizes and offsets that would change
    // with the layout. The external at index 0 is expected as file 1, since file index 0 means the
    // file itself.
    for (const char* line : {"file: mainData (", "header: metadata size ", "format 15", "engine version: \"5.0.2f1\"\n",
                             "target platform: 9\n", "type trees: no\n", "objects: 2\n",
                             "  path 1 class 129 (PlayerSettings) type 129 at ", "  path 2 class 1 (GameObject)",
                             "externals: 1\n  [0] file 1 \"library/orvex default resources\" type 0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("logged:"), std::string::npos) << text;
}

TEST(SerializedFileDumpTest, SaysWhyAFileIsRefused)
{
    EnsureDataBuilderClassesRegistered();
    struct Case
    {
        const char* what;
        std::vector<UInt8> bytes;
        std::vector<const char*> expected;
    };
    // One object without data is enough for a complete file. Its first 19 bytes are one short of
    // the 20-byte header, so the first case cannot get as far as the metadata.
    const std::vector<UInt8> good = Written([](SerializedFileWriter& w) { w.AddObject(1, 129, {}); });
    const Case cases[] = {
        {"19 bytes", std::vector<UInt8>(good.begin(), good.begin() + 19), {"refused: shorter than a header\n"}},
        {"target platform 4", Written([](SerializedFileWriter& w) { w.SetTargetPlatform(4); }),
         {"refused: built for another target platform\n", "File's Build target is: 4\n"}},
        {"another engine version",
         Written([](SerializedFileWriter& w) {
             // Differs from the writer's default "5.0.2f1", which is the version the expected
             // message names.
             w.SetVersionText("4.6.1f1");
             w.AddObject(1, 129, {});
         }),
         {"refused: engine version mismatch\n", "Expected version: 5.0.2f1. Actual version: 4.6.1f1."}},
    };
    for (const Case& c : cases)
    {
        // A fresh text for each case, so a message from one refusal cannot satisfy the next.
        std::string text;
        EXPECT_FALSE(DumpSerializedFile(c.bytes, "bad", {}, text)) << c.what;
        for (const char* line : c.expected)
            EXPECT_NE(text.find(line), std::string::npos) << c.what << ": " << line << "\nin:\n" << text;
    }
}

TEST(SerializedFileDumpTest, StoredTextsAreShownEscapedAndTreesOnRequest)
{
    EnsureDataBuilderClassesRegistered();
    std::vector<UInt8> bytes;
    std::string error;
    DataBuildOptions options;
    options.typeTrees = true;
    ASSERT_TRUE(BuildSerializedFileFromJson(R"({"externals": ["a\u0001\"b"], "objects": [{"class": "Transform"}]})",
                                            "t.json", options, bytes, error))
        << error;
    std::string text;
    SerializedFileDumpOptions dump;
    dump.typeTrees = true;
    ASSERT_TRUE(DumpSerializedFile(bytes, "t", dump, text));
    // Without the C++ escaping this looks for "a\x01\"b", quotes included: the control byte as hex
    // and the inner quote behind a backslash.
    EXPECT_NE(text.find("\"a\\x01\\\"b\""), std::string::npos) << text;
    EXPECT_NE(text.find("type trees: yes"), std::string::npos) << text;
    // Three 4-byte floats make the 12.
    EXPECT_NE(text.find("Vector3f m_LocalScale size 12"), std::string::npos) << text;
}
} // namespace
