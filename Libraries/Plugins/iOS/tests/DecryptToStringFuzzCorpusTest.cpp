// The committed corpus of the stored-text decryption's fuzzer replays cleanly (under the
// sanitizers here). With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the
// encryptor: cipher texts whole, cut, with a flipped character, broken by line breaks, and padded.

#include "Libraries/Plugins/iOS/fuzz/DecryptToStringFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path DecryptCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "DecryptToStringFuzzer";
}

void WriteDecryptSeed(const std::string& name, const std::string& text)
{
    std::ofstream(DecryptCorpusFolder() / name, std::ios::binary) << text;
}

void WriteDecryptSeeds()
{
    UseFuzzKeyText();
    const std::string balance = *KestroEncryptor::encryptString("1200");
    const std::string key = *KestroEncryptor::encryptString("currency.currency_gems.balance");
    const std::string document = *KestroEncryptor::encryptString(R"({"currencies": [], "goods": {"singleUse": []}})");
    std::filesystem::create_directories(DecryptCorpusFolder());
    WriteDecryptSeed("balance", balance);
    WriteDecryptSeed("key", key);
    WriteDecryptSeed("document", document);
    WriteDecryptSeed("empty-text", *KestroEncryptor::encryptString(""));
    WriteDecryptSeed("key-cut", key.substr(0, key.size() / 2));
    std::string flipped = document;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    WriteDecryptSeed("document-flipped", flipped);
    std::string broken;
    for (size_t i = 0; i < key.size(); ++i)
        broken += key[i] + std::string(i % 5 == 4 ? "\r\n " : "");
    WriteDecryptSeed("key-line-breaks", broken);
    WriteDecryptSeed("balance-padding-inside", balance.substr(0, 8) + "==" + balance.substr(8));
    WriteDecryptSeed("plain", "currency.currency_gems.balance");
}
} // namespace

TEST(DecryptToStringFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteDecryptSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DecryptCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzDecryptToStringOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << DecryptCorpusFolder();
    // the entry's key text must not stay for the other tests
    Kestro::resetForTesting();
    UIKit::Device::Current().Reset();
    Foundation::UserDefaults::SetStandardForTesting(nullptr);
}
