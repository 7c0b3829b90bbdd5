// One balance read and written through KeyValueStorage (encrypt, open, prepare, step, close,
// decrypt), against the same statements on one kept connection with prepared statements (the
// cipher work included), and against raw EVP encryption of the same bytes.

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
const char kBalanceKey[] = "currency.currency_gems.balance";

// A store of its own under a temporary root, with one balance written.
struct BenchStore
{
    BenchStore()
    {
        char pattern[] = "/tmp/orvex-kv-bench-XXXXXX";
        m_Folder = mkdtemp(pattern);
        Foundation::SetUserFoldersRoot(m_Folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Kestro::initializeWithSecret(std::string("bench-secret"));
        KeyValueStorage::setValueForKey("1200", kBalanceKey);
    }
    ~BenchStore()
    {
        KeyValueStorage::resetForTesting();
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

BenchStore& Store()
{
    static BenchStore s_Store;
    return s_Store;
}

void BM_StorageGetBalance(benchmark::State& state)
{
    Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyValueStorage::getValueForKey(kBalanceKey));
}
BENCHMARK(BM_StorageGetBalance);

void BM_StorageSetBalance(benchmark::State& state)
{
    Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyValueStorage::setValueForKey("1200", kBalanceKey));
}
BENCHMARK(BM_StorageSetBalance);

// The baseline: one open connection and statements prepared once, reset between runs.
struct KeptConnection
{
    KeptConnection()
    {
        sqlite3_open_v2(KeyValueStorage::kvDatabase().databasePath().c_str(), &m_Db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(m_Db, "SELECT val FROM kv_store WHERE key = ?", -1, &m_Select, nullptr);
        sqlite3_prepare_v2(m_Db, "UPDATE kv_store SET val = ? WHERE key = ?", -1, &m_Update, nullptr);
    }
    ~KeptConnection()
    {
        sqlite3_finalize(m_Select);
        sqlite3_finalize(m_Update);
        sqlite3_close(m_Db);
    }
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Update = nullptr;
};

void BM_KeptConnectionGetBalance(benchmark::State& state)
{
    Store();
    KeptConnection kept;
    for (auto _ : state)
    {
        const std::string key = *KestroEncryptor::encryptString(kBalanceKey);
        sqlite3_bind_text(kept.m_Select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        std::optional<std::string> value;
        while (sqlite3_step(kept.m_Select) == SQLITE_ROW)
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(kept.m_Select, 0)));
        sqlite3_reset(kept.m_Select);
        benchmark::DoNotOptimize(KestroEncryptor::decryptToString(value));
    }
}
BENCHMARK(BM_KeptConnectionGetBalance);

void BM_KeptConnectionSetBalance(benchmark::State& state)
{
    Store();
    KeptConnection kept;
    for (auto _ : state)
    {
        const std::string key = *KestroEncryptor::encryptString(kBalanceKey);
        const std::string val = *KestroEncryptor::encryptString("1200");
        sqlite3_bind_text(kept.m_Update, 1, val.data(), int(val.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(kept.m_Update, 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(sqlite3_step(kept.m_Update));
        sqlite3_reset(kept.m_Update);
    }
}
BENCHMARK(BM_KeptConnectionSetBalance);

void BM_RawEvpEncryptBalance(benchmark::State& state)
{
    const unsigned char key[32] = {'b', 'e', 'n', 'c', 'h'};
    const unsigned char iv[16] = {};
    const unsigned char plain[] = "1200";
    unsigned char out[32];
    for (auto _ : state)
    {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int last = 0;
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(context, out, &written, plain, 4);
        EVP_EncryptFinal_ex(context, out + written, &last);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RawEvpEncryptBalance);
} // namespace
