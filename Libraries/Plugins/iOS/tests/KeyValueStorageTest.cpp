// The encrypted key-value storage over its SQLite file: upserts, reads, patterns, secrets,
// restarts, the move from the documents folder, and files that are broken or tampered with.

#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Libraries/Plugins/iOS/tests/KestroTestFixture.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace
{
const char kFinalizingLine[] = "[Debug] KESTRO KeyValDatabase: Finalizing previous statement before reusing it";
const char kTryingToAddLine[] = "[Debug] KESTRO KeyValDatabase: Can't update item b/c it doesn't exist. Trying to add a new one.";
const char kUnknownTypeLine[] = "[*** ERROR ***] KESTRO KeyValDatabase: ERROR: UNKNOWN COLUMN DATATYPE";
const char kCopyErrorLine[] = "[*** ERROR ***] KESTRO KeyValDatabase: There was a problem while trying to copy old database.";

class KeyValueStorageTest : public KestroTest
{
protected:
    // A statement run on the file directly, as another program would.
    void RunSql(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    int RowCount()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM kv_store", -1, &statement, nullptr);
        const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
    static std::string Stored(const std::string& plain) { return *KestroEncryptor::encryptString(plain); }
    // A process that ends in the middle of a write to the file at path: its changed pages are on
    // disk and its journal is left behind to roll them back.
    static void EndAProcessInTheMiddleOfAWrite(const std::string& path)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            // a one-page cache puts the changed pages into the file before the commit
            sqlite3_exec(db,
                         "PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 200) INSERT INTO kv_store SELECT 'filler' || i, hex(zeroblob(200)) FROM n; "
                         "UPDATE kv_store SET val = 'torn'",
                         nullptr, nullptr, nullptr);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
    }
};
} // namespace

TEST_F(KeyValueStorageTest, FirstWriteInsertsSecondUpdatesAndDeletingAnAbsentKeyIsQuiet)
{
    EXPECT_FALSE(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value.has_value());
    EXPECT_FALSE(KeyValueStorage::getValueForKey("currency.gems.balance").m_Failed);
    Foundation::ClearRecordedSystemLog();

    EXPECT_TRUE(KeyValueStorage::setValueForKey("100", "currency.gems.balance"));
    EXPECT_EQ(Log(), (std::vector<std::string>{kFinalizingLine, kTryingToAddLine}));
    Foundation::ClearRecordedSystemLog();
    EXPECT_TRUE(KeyValueStorage::setValueForKey("250", "currency.gems.balance"));
    EXPECT_TRUE(KeyValueStorage::setValueForKey("250", "currency.gems.balance")); // the same value is a change too
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "250");

    EXPECT_TRUE(KeyValueStorage::deleteValueForKey("good.never.balance"));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(KeyValueStorage::deleteValueForKey("currency.gems.balance"));
    EXPECT_FALSE(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value.has_value());
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(KeyValueStorageTest, EntriesPersistEncryptedAcrossRestartsUnderTheirKeyTextOnly)
{
    Kestro::initializeWithSecret(std::string("secret-A"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1200", "currency.gems.balance"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1", "good.char_jack.equipped"));
    Restart();
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "1200");
    EXPECT_FALSE(KeyValueStorage::getValueForKey("Currency.gems.balance").m_Value.has_value());
    const std::string bytes = ReadFile(StorePath());
    EXPECT_EQ(bytes.find("currency.gems"), std::string::npos);
    EXPECT_EQ(bytes.find("1200"), std::string::npos);
    EXPECT_NE(bytes.find(Stored("currency.gems.balance")), std::string::npos);

    std::vector<std::string> keys = KeyValueStorage::getEncryptedKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"currency.gems.balance", "good.char_jack.equipped"}));

    // another secret: the rows stay but are not found, listed or readable
    Kestro::initializeWithSecret(std::string("secret-B"));
    EXPECT_FALSE(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value.has_value());
    EXPECT_TRUE(KeyValueStorage::getEncryptedKeys().empty());
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("plain row", "meta.plain"));
    EXPECT_EQ(RowCount(), 3);
    EXPECT_TRUE(KeyValueStorage::purge());
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(KeyValueStorageTest, PatternQueriesOverPlainKeys)
{
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("3", "GOOD.x"));
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("5", "good.y"));
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("", "good.empty"));
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("7", "currency.z"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("9", "good.encrypted"));

    EXPECT_EQ(KeyValueStorage::getCountForNonEncryptedQuery("*"), 5);
    EXPECT_EQ(KeyValueStorage::getCountForNonEncryptedQuery("good.*"), 3);
    EXPECT_EQ(KeyValueStorage::getKeysValuesForNonEncryptedQuery("good.*"),
              (std::map<std::string, std::string>{{"GOOD.x", "3"}, {"good.y", "5"}}));
    std::vector<std::string> values = KeyValueStorage::getValuesForNonEncryptedQuery("*");
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"3", "5", "7", "9"})); // the encrypted row's value decrypts too
    EXPECT_EQ(KeyValueStorage::getOneForNonEncryptedQuery("currency.*").m_Value, "7");
    EXPECT_FALSE(KeyValueStorage::getOneForNonEncryptedQuery("good.empty").m_Value.has_value());
    EXPECT_FALSE(KeyValueStorage::getOneForNonEncryptedQuery("none.*").m_Value.has_value());
    EXPECT_EQ(KeyValueStorage::getValueForNonEncryptedKey("good.y").m_Value, "5");
    EXPECT_TRUE(KeyValueStorage::deleteValueForNonEncryptedKey("good.y"));
    // "_" is one character, letters match in either case
    EXPECT_EQ(KeyValueStorage::getCountForNonEncryptedQuery("good._"), 1);
    EXPECT_EQ(KeyValueStorage::getOneForNonEncryptedQuery("Good._").m_Value, "3");
}

TEST_F(KeyValueStorageTest, ANullValueReadsAsNothingWithTheTypeError)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1", "good.magnet.balance"));
    RunSql("UPDATE kv_store SET val = NULL");
    Foundation::ClearRecordedSystemLog();
    const KeyValRead read = KeyValueStorage::getValueForKey("good.magnet.balance");
    EXPECT_FALSE(read.m_Value.has_value());
    EXPECT_FALSE(read.m_Failed);
    EXPECT_EQ(LogCount(kUnknownTypeLine), 1);
    EXPECT_EQ(KeyValueStorage::getCountForNonEncryptedQuery("*"), 0); // null values are not counted
}

TEST_F(KeyValueStorageTest, ATamperedValueReadsAbsentAndIsReportedOncePerKey)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1200", "currency.gems.balance"));
    const std::string storedKey = Stored("currency.gems.balance");
    // a value of another key text: valid Base64, not decrypting under this one
    Kestro::initializeWithSecret(std::string("elsewhere"));
    const std::string foreign = Stored("999999");
    Kestro::resetForTesting();
    RunSql("UPDATE kv_store SET val = '" + foreign + "'");
    Foundation::ClearRecordedSystemLog();
    const std::string line = "[*** ERROR ***] KESTRO KeyValueStorage: Stored value for " + storedKey + " could not be decrypted.";
    for (int i = 0; i < 3; ++i)
    {
        const KeyValRead read = KeyValueStorage::getValueForKey("currency.gems.balance");
        EXPECT_FALSE(read.m_Value.has_value());
        EXPECT_FALSE(read.m_Failed);
    }
    EXPECT_EQ(LogCount(line), 1);
    EXPECT_EQ(Log().size(), 1u);
    // a later write replaces it and reads back
    ASSERT_TRUE(KeyValueStorage::setValueForKey("5", "currency.gems.balance"));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "5");
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(KeyValueStorageTest, ANewFileIsMadeWithItsTableAndMarkedExcludedFromBackup)
{
    KeyValueStorage::kvDatabase();
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), StorePath());
    ASSERT_TRUE(Foundation::FileExistsAtPath(StorePath()));
    EXPECT_TRUE(Foundation::IsExcludedFromBackup(StorePath()));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(KeyValueStorageTest, AnOldFileAloneMovesFromTheDocumentsFolder)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1200", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    ASSERT_TRUE(Foundation::CopyItemAtPath(StorePath(), OldStorePath()));
    ASSERT_TRUE(Foundation::RemoveItemAtPath(StorePath()));
    Restart();
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "1200");
    EXPECT_FALSE(Foundation::FileExistsAtPath(OldStorePath()));
    EXPECT_TRUE(Foundation::FileExistsAtPath(StorePath()));
    EXPECT_FALSE(Foundation::IsExcludedFromBackup(StorePath())); // a moved file is not marked
    EXPECT_EQ(LogCount(kCopyErrorLine), 0);
}

TEST_F(KeyValueStorageTest, FilesAtBothPlacesGiveTheCopyErrorOnEveryStartAndBothStay)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("new", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    ASSERT_TRUE(Foundation::CopyItemAtPath(StorePath(), OldStorePath()));
    Restart();
    ASSERT_TRUE(KeyValueStorage::setValueForKey("newer", "currency.gems.balance"));
    const std::string oldBytes = ReadFile(OldStorePath());
    Foundation::ClearRecordedSystemLog();
    for (int start = 1; start <= 2; ++start)
    {
        Restart();
        EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "newer");
        EXPECT_EQ(LogCount(kCopyErrorLine), start);
    }
    EXPECT_EQ(ReadFile(OldStorePath()), oldBytes);
}

TEST_F(KeyValueStorageTest, WithoutAnApplicationFolderEveryOperationReportsAFailedOpen)
{
    // the user folders under a regular file: nothing can be made
    WriteFile(m_Folder + "/plain-file", "x");
    Foundation::SetUserFoldersRoot(m_Folder + "/plain-file/container");
    Restart();
    EXPECT_TRUE(KeyValueStorage::getValueForKey("currency.gems.balance").m_Failed);
    EXPECT_FALSE(KeyValueStorage::setValueForKey("1", "currency.gems.balance"));
    EXPECT_FALSE(KeyValueStorage::deleteValueForKey("currency.gems.balance"));
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO KeyValDatabase: Failed to open/create database"), 3);
    EXPECT_GE(LogCountStarting("[*** ERROR ***] KESTRO KestroUtils: Create directory error: "), 1);
    // nothing is written elsewhere
    EXPECT_TRUE(KeyValueStorage::kvDatabase().databasePath().empty());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"plain-file"});
}

// A file that is not a database: every operation logs, reads fail, writes report false, and
// the bytes stay as they were.
TEST_F(KeyValueStorageTest, ABrokenFileIsRefusedAndNeverReplaced)
{
    ASSERT_TRUE(Foundation::CreateDirectoryAtPath(ApplicationSupport(), true));
    const std::string broken = "this is not a key-value database";
    ASSERT_EQ(broken.size(), 32u);
    WriteFile(StorePath(), broken);
    Restart();
    KeyValueStorage::kvDatabase();
    struct Case
    {
        const char* m_Name;
        std::function<bool()> m_RunsAsExpected;
        std::string m_LinePrefix;
    };
    const std::string error = "[*** ERROR ***] KESTRO KeyValDatabase: ";
    const Case cases[] = {
        {"read", [] { return KeyValueStorage::getValueForKey("currency.gems.balance").m_Failed; }, error + "Error while fetching key="},
        {"read plain", [] { return KeyValueStorage::getValueForNonEncryptedKey("meta.plain").m_Failed; }, error + "Error while fetching key=meta.plain : file is not a database"},
        {"write", [] { return !KeyValueStorage::setValueForKey("1", "currency.gems.balance"); }, error + "Updating key:'"},
        {"delete", [] { return !KeyValueStorage::deleteValueForKey("currency.gems.balance"); }, error + "Deleting key:'"},
        {"purge", [] { return !KeyValueStorage::purge(); }, error + "Deleting databse failed: file is not a database."},
        {"keys", [] { return KeyValueStorage::getEncryptedKeys().empty(); }, error + "(getAllKeys) Error while fetching all keys : file is not a database"},
        {"map", [] { return KeyValueStorage::getKeysValuesForNonEncryptedQuery("*").empty(); }, error + "Error while fetching key LIKE '%' : file is not a database"},
        {"list", [] { return KeyValueStorage::getValuesForNonEncryptedQuery("good.*").empty(); }, error + "Error while fetching key LIKE 'good.%' : file is not a database"},
        {"one", [] { return KeyValueStorage::getOneForNonEncryptedQuery("*").m_Failed; }, error + "(getOneForQuery) Error while fetching key LIKE '%' : file is not a database"},
        {"count", [] { return KeyValueStorage::getCountForNonEncryptedQuery("*") == 0; }, error + "(getCountForQuery) Error while fetching key LIKE '%' : file is not a database"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Foundation::ClearRecordedSystemLog();
        EXPECT_TRUE(c.m_RunsAsExpected());
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].compare(0, c.m_LinePrefix.size(), c.m_LinePrefix), 0) << Log()[0];
    }
    EXPECT_EQ(ReadFile(StorePath()), broken);
    EXPECT_FALSE(Foundation::IsExcludedFromBackup(StorePath()));
}

// A damaged page ends a select with an error: the read fails rather than reading as absent.
TEST_F(KeyValueStorageTest, ADamagedPageFailsTheReadInsteadOfReadingAbsent)
{
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey(std::string(60, char('a' + i % 26)), "good.item" + std::to_string(i) + ".balance"));
    KeyValueStorage::resetForTesting();
    std::string bytes = ReadFile(StorePath());
    ASSERT_GT(bytes.size(), 5u * 4096u);
    // every page but the first (the schema) filled with noise
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(0xA5 ^ (i * 31));
    WriteFile(StorePath(), bytes);
    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_TRUE(KeyValueStorage::getValueForNonEncryptedKey("good.item7.balance").m_Failed);
    bool failed = false;
    EXPECT_TRUE(KeyValueStorage::kvDatabase().getAllKeys(&failed).empty());
    EXPECT_TRUE(failed);
    EXPECT_EQ(KeyValueStorage::kvDatabase().getCountForQuery("*", &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(LogCountStarting("[*** ERROR ***] KESTRO KeyValDatabase: Error while fetching key=good.item7.balance : "), 1);
    EXPECT_EQ(LogCountStarting("[*** ERROR ***] KESTRO KeyValDatabase: (getAllKeys) Error while fetching all keys : "), 1);
    // a write that cannot complete raises, with the file closed behind it
    EXPECT_THROW(
        {
            try
            {
                KeyValueStorage::setValueForNonEncryptedKey("x", "good.item7.balance");
            }
            catch (const Foundation::Exception& exception)
            {
                EXPECT_EQ(exception.Name(), Foundation::kInternalInconsistencyException);
                EXPECT_EQ(exception.Reason().rfind("Error while updating. '", 0), 0u) << exception.Reason();
                throw;
            }
        },
        Foundation::Exception);
}

TEST_F(KeyValueStorageTest, KeyTextsOfTheTable)
{
    EXPECT_EQ(KeyValDatabase::keyCurrencyBalance("currency_gems"), "currency.currency_gems.balance");
    EXPECT_EQ(KeyValDatabase::keyGoodBalance("jetpack"), "good.jetpack.balance");
    EXPECT_EQ(KeyValDatabase::keyGoodEquipped("char_jack"), "good.char_jack.equipped");
    EXPECT_EQ(KeyValDatabase::keyGoodUpgrade("magnet"), "good.magnet.currentUpgrade");
    EXPECT_EQ(KeyValDatabase::keyMetaStoreInfo(), "meta.storeinfo");
}

// The one connection stays open between operations: what another program writes in between is
// read, and after a write that raised (the connection closed) the next operation opens it again.
TEST_F(KeyValueStorageTest, TheKeptConnectionSeesOtherWritersAndReopensAfterARaisedWrite)
{
    ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey("1", "plain.key"));
    EXPECT_EQ(KeyValueStorage::getValueForNonEncryptedKey("plain.key").m_Value, std::optional<std::string>("1"));
    RunSql("UPDATE kv_store SET val = 'from outside' WHERE key = 'plain.key'");
    const KeyValRead read = KeyValueStorage::kvDatabase().getValForKey("plain.key");
    EXPECT_EQ(read.m_Value, std::optional<std::string>("from outside"));

    // A write the table refuses raises and closes the connection; the next read opens it again.
    RunSql("CREATE TRIGGER refuse BEFORE UPDATE ON kv_store BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(KeyValueStorage::kvDatabase().setValForKey("2", "plain.key"), Foundation::Exception);
    RunSql("DROP TRIGGER refuse");
    EXPECT_EQ(KeyValueStorage::kvDatabase().getValForKey("plain.key").m_Value, std::optional<std::string>("from outside"));
    EXPECT_TRUE(KeyValueStorage::kvDatabase().setValForKey("3", "plain.key"));
    EXPECT_EQ(RowCount(), 1);
}

// Before the store starts, a file it cannot read whole is set aside (left as it is on disk, the
// refusal logged) and the session's store goes to a fresh file of the caches folder; a readable
// file or an absent one stays in use.
TEST_F(KeyValueStorageTest, AnUnreadableFileIsSetAsideForAFreshSessionFileAndKeptAsItIs)
{
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(KeyValueStorage::setValueForNonEncryptedKey(std::string(60, char('a' + i % 26)), "good.item" + std::to_string(i) + ".balance"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    ASSERT_GT(good.size(), 5u * 4096u);
    std::string damagedPage = good;
    for (size_t i = 4096; i < damagedPage.size(); ++i)
        damagedPage[i] = char(0xA5 ^ (i * 31));
    struct Case
    {
        const char* m_Name;
        std::string m_Bytes; // empty: no file
        bool m_SetAside;
    };
    const Case cases[] = {
        {"not a database", "this is not a key-value database", true},
        {"cut short", good.substr(0, good.size() / 2), true},
        {"a damaged page", damagedPage, true},
        {"readable", good, false},
        {"absent", "", false},
    };
    // an empty file and a database without the table are empty stores that take writes
    const std::string fresh = m_Folder + "/container/Library/Caches/store.kv.session.db";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        std::filesystem::remove(StorePath());
        if (!c.m_Bytes.empty())
            WriteFile(StorePath(), c.m_Bytes);
        std::filesystem::remove(fresh);
        Restart();
        Foundation::ClearRecordedSystemLog();
        EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), c.m_SetAside ? 1 : 0);
        const std::string line = "[*** ERROR ***] KESTRO KeyValDatabase: The database " + StorePath() +
                                 " cannot be read; it is left as it is and this session's store is kept in " + fresh;
        EXPECT_EQ(Log(), c.m_SetAside ? std::vector<std::string>{line} : std::vector<std::string>{});
        EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), c.m_SetAside ? fresh : StorePath());
        if (!c.m_SetAside)
            continue;
        // the session's store works from empty; the refused file keeps its bytes
        EXPECT_FALSE(KeyValueStorage::getValueForNonEncryptedKey("good.item7.balance").m_Value.has_value());
        EXPECT_TRUE(KeyValueStorage::setValueForKey("5", "currency.gems.balance"));
        EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "5");
        EXPECT_TRUE(ReadFile(StorePath()) == c.m_Bytes);
    }
}

// A file that reads as an empty store (empty, or a database without the table) is used: the table
// is made and the store writes to it.
TEST_F(KeyValueStorageTest, AnEmptyFileOrOneWithoutTheTableIsAnEmptyStore)
{
    for (const bool empty : {true, false})
    {
        SCOPED_TRACE(empty ? "empty" : "without the table");
        std::filesystem::remove(StorePath());
        if (empty)
            WriteFile(StorePath(), "");
        else
            RunSql("CREATE TABLE other (a TEXT)");
        Restart();
        Foundation::ClearRecordedSystemLog();
        EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
        EXPECT_TRUE(Log().empty());
        const KeyValRead read = KeyValueStorage::getValueForKey("currency.gems.balance");
        EXPECT_FALSE(read.m_Failed);
        EXPECT_FALSE(read.m_Value.has_value());
        EXPECT_TRUE(KeyValueStorage::setValueForKey("7", "currency.gems.balance"));
        EXPECT_EQ(RowCount(), 1);
    }
}

// What the player earns while the database cannot be used is kept: the session's file survives
// every start until the database takes writes again, and is then put back into it (balances
// added to the stored ones, other rows replacing theirs) before it goes.
TEST_F(KeyValueStorageTest, TheSessionsStoreSurvivesUntilItIsPutBackIntoTheDatabase)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("100", "currency.gems.balance"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("0", "good.char_jack.equipped"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::remove(session);

    // two starts on a damaged file: each plays on the same session store
    WriteFile(StorePath(), good.substr(0, good.size() / 2));
    for (int start = 0; start < 2; ++start)
    {
        Restart();
        Foundation::ClearRecordedSystemLog();
        EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
        EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), session);
        const int32_t before = start == 0 ? 0 : 25;
        EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value.value_or("0"), std::to_string(before));
        EXPECT_TRUE(KeyValueStorage::setValueForKey(std::to_string(before + 25), "currency.gems.balance"));
        EXPECT_TRUE(KeyValueStorage::setValueForKey("1", "good.char_jack.equipped"));
        EXPECT_TRUE(ReadFile(StorePath()) == good.substr(0, good.size() / 2));
    }
    // a start on the repaired file: the session's 50 gems join the stored 100, and the file goes
    WriteFile(StorePath(), good);
    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"[*** ERROR ***] KESTRO KeyValDatabase: The session's store " + session +
                                               " of a start that could not use " + StorePath() +
                                               " is put back into it (2 rows)"}));
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), StorePath());
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "150");
    EXPECT_EQ(KeyValueStorage::getValueForKey("good.char_jack.equipped").m_Value, "1");
    EXPECT_FALSE(std::filesystem::exists(session));
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "150");
}

// A database that cannot be written (here immutable, which holds for every user) is left as it is:
// the session's store takes the writes. A session file that cannot be read is kept aside.
TEST_F(KeyValueStorageTest, ADatabaseThatCannotBeWrittenIsLeftForTheSessionsStore)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("100", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::create_directories(std::filesystem::path(session).parent_path());
    WriteFile(session, "not a database");
    if (std::system(("chattr +i '" + StorePath() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system cannot make a file immutable";
    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[*** ERROR ***] KESTRO KeyValDatabase: The session's store " + session +
                             " cannot be read; it is kept as " + session + ".broken",
                         "[*** ERROR ***] KESTRO KeyValDatabase: The database " + StorePath() +
                             " cannot be written; it is left as it is and this session's store is kept in " + session}));
    // the file's rows are read; the change is the session's
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "100");
    EXPECT_TRUE(KeyValueStorage::setValueForKey("105", "currency.gems.balance"));
    EXPECT_EQ(ReadFile(session + ".broken"), "not a database");
    std::system(("chattr -i '" + StorePath() + "'").c_str());
    EXPECT_TRUE(ReadFile(StorePath()) == good);
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "105");
}

// A database that can be read but not written (write-protected, or immutable): every start reads
// what it holds, what a start writes is kept in the session's store and read by the next start,
// and once the file takes writes again the session's rows replace its own (deleted rows included).
struct ReadOnlyCase
{
    const char* m_Name;
    bool m_Immutable; // else mode 0444
    bool m_Write;     // the starts write
};

class KeyValueStorageReadOnlyTest : public KeyValueStorageTest, public ::testing::WithParamInterface<ReadOnlyCase>
{
};

TEST_P(KeyValueStorageReadOnlyTest, ReadsComeFromTheFileAndWritesAreMergedBackOnceItTakesThem)
{
    const ReadOnlyCase& c = GetParam();
    ASSERT_TRUE(KeyValueStorage::setValueForKey("6", "currency.gems.balance"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("1", "good.char_jack.equipped"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("2", "good.magnet.currentUpgrade"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::remove(session);
    if (c.m_Immutable)
    {
        if (std::system(("chattr +i '" + StorePath() + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "the file system cannot make a file immutable";
    }
    else
    {
        std::filesystem::permissions(StorePath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
        if (access(StorePath().c_str(), W_OK) == 0)
        {
            std::filesystem::permissions(StorePath(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
            GTEST_SKIP() << "this user writes to write-protected files";
        }
    }
    const auto makeWritable = [&] {
        if (c.m_Immutable)
            std::system(("chattr -i '" + StorePath() + "'").c_str());
        else
            std::filesystem::permissions(StorePath(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    };

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start == 0 ? "first read-only start" : "second read-only start");
        Restart();
        EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
        EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), session);
        const std::string gems = c.m_Write && start > 0 ? "31" : "6";
        EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, gems);
        EXPECT_EQ(KeyValueStorage::getValueForKey("good.char_jack.equipped").m_Value,
                  c.m_Write && start > 0 ? std::nullopt : std::optional<std::string>("1"));
        EXPECT_EQ(KeyValueStorage::getValueForKey("good.magnet.currentUpgrade").m_Value, "2");
        if (c.m_Write && start == 0)
        {
            EXPECT_TRUE(KeyValueStorage::setValueForKey("31", "currency.gems.balance"));
            EXPECT_TRUE(KeyValueStorage::deleteValueForKey("good.char_jack.equipped"));
        }
        EXPECT_TRUE(ReadFile(StorePath()) == good);
    }

    makeWritable();
    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), StorePath());
    EXPECT_FALSE(std::filesystem::exists(session));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, c.m_Write ? "31" : "6");
    EXPECT_EQ(KeyValueStorage::getValueForKey("good.char_jack.equipped").m_Value,
              c.m_Write ? std::nullopt : std::optional<std::string>("1"));
    EXPECT_EQ(KeyValueStorage::getValueForKey("good.magnet.currentUpgrade").m_Value, "2");
    EXPECT_EQ(RowCount(), c.m_Write ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(Protections, KeyValueStorageReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"ImmutableWithAWrite", true, true},
                                           ReadOnlyCase{"ImmutableWithoutAWrite", true, false},
                                           ReadOnlyCase{"WriteProtectedWithAWrite", false, true},
                                           ReadOnlyCase{"WriteProtectedWithoutAWrite", false, false}),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.m_Name); });

// A database that takes writes again but refuses the copy's rows: the start goes on in the copy,
// which holds everything, so what it earns is neither hidden nor lost when the copy is put back
// at the next start.
TEST_F(KeyValueStorageTest, ACopyThatCannotBePutBackStaysInUseForTheStart)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("6", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    RunSql("CREATE TRIGGER keep_rows BEFORE DELETE ON kv_store BEGIN SELECT RAISE(ABORT, 'rows kept'); END");
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::remove(session);
    if (std::system(("chattr +i '" + StorePath() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system cannot make a file immutable";
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
    EXPECT_TRUE(KeyValueStorage::setValueForKey("31", "currency.gems.balance"));
    std::system(("chattr -i '" + StorePath() + "'").c_str());

    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), session);
    EXPECT_EQ(Log(), (std::vector<std::string>{"[*** ERROR ***] KESTRO KeyValDatabase: The session's store " + session +
                                               " could not be put back into " + StorePath() +
                                               "; it is kept for the next start"}));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "31");
    EXPECT_TRUE(KeyValueStorage::setValueForKey("40", "currency.gems.balance"));

    RunSql("DROP TRIGGER keep_rows");
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), StorePath());
    EXPECT_FALSE(std::filesystem::exists(session));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "40");
}

// A session begun from an empty store whose rows the database takes only in part: nothing of it
// is added until all of it is, so the next start adds each balance once.
TEST_F(KeyValueStorageTest, ASessionsBalancesAreAddedOnceWhenAPutBackFailsHalfway)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("100", "currency.gems.balance"));
    ASSERT_TRUE(KeyValueStorage::setValueForKey("10", "currency.microfilms.balance"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::remove(session);

    WriteFile(StorePath(), good.substr(0, good.size() / 2));
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
    EXPECT_TRUE(KeyValueStorage::setValueForKey("25", "currency.gems.balance"));
    EXPECT_TRUE(KeyValueStorage::setValueForKey("5", "currency.microfilms.balance"));

    // the repaired file refuses the row put back last
    WriteFile(StorePath(), good);
    const std::string last = std::max(Stored("currency.gems.balance"), Stored("currency.microfilms.balance"));
    RunSql("CREATE TRIGGER refuse_update BEFORE UPDATE ON kv_store WHEN OLD.key = '" + last +
           "' BEGIN SELECT RAISE(ABORT, 'refused'); END; CREATE TRIGGER refuse_insert BEFORE INSERT ON kv_store WHEN "
           "NEW.key = '" + last + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_TRUE(std::filesystem::exists(session));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "100");
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.microfilms.balance").m_Value, "10");

    RunSql("DROP TRIGGER refuse_update; DROP TRIGGER refuse_insert");
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_FALSE(std::filesystem::exists(session));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "125");
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.microfilms.balance").m_Value, "15");
}

// A start after a process ended in the middle of a write (a phone ends apps at any moment): the
// journal it left is rolled back, so neither the database nor the session's store reads as damaged.
TEST_F(KeyValueStorageTest, AWriteCutShortByTheProcessEndingIsRolledBackAtTheNextStart)
{
    ASSERT_TRUE(KeyValueStorage::setValueForKey("100", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    const std::string good = ReadFile(StorePath());
    const std::string session = m_Folder + "/container/Library/Caches/store.kv.session.db";
    std::filesystem::remove(session);

    // the database's own write
    EndAProcessInTheMiddleOfAWrite(StorePath());
    Restart();
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_TRUE(Log().empty()) << ::testing::PrintToString(Log());
    EXPECT_EQ(KeyValueStorage::kvDatabase().databasePath(), StorePath());
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "100");
    EXPECT_EQ(RowCount(), 1);

    // the session's store, written while the database could not be read
    WriteFile(StorePath(), good.substr(0, good.size() / 2));
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 1);
    EXPECT_TRUE(KeyValueStorage::setValueForKey("25", "currency.gems.balance"));
    KeyValueStorage::resetForTesting();
    EndAProcessInTheMiddleOfAWrite(session);
    WriteFile(StorePath(), good);
    Restart();
    EXPECT_EQ(keyValStorage_SetAsideUnreadableDatabase(), 0);
    EXPECT_FALSE(std::filesystem::exists(session + ".broken"));
    EXPECT_FALSE(std::filesystem::exists(session));
    EXPECT_EQ(KeyValueStorage::getValueForKey("currency.gems.balance").m_Value, "125");
    EXPECT_EQ(RowCount(), 1);
}
