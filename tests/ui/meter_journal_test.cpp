// The window program's meter commands as the workshop journal keeps them, against a meter on a pty:
// a record of each exchange with the ending the operator saw; a write's "before" taken from the
// last read of its port in the run, and forgotten once a write went there; a change refused with
// a box when the journal takes no record, a read warned once; a port chosen after a failed open
// getting a record of its own.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "data/device_data.h"
#include "files/paths.h"
#include "files/settings_file.h"
#include "journal/exchange_journal.h"
#include "journal/sha256.h"
#include "link/default_serial_backend.h"
#include "link/serial_port.h"
#include "sim/meter_model.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_ports.h"
#include "tests/support/sim_meter.h"
#include "tests/support/fresh_process_records.h"
#include "tests/support/window_meter_commands.h"
#include "tests/support/working_folder.h"
#include "ui/exchange_window.h"
#include "ui/meter_journal.h"
#include "ui/process_records.h"

namespace taxi {
namespace {

using testing::ModalScript;
using testing::SeenMessage;
using testing::SimMeter;

constexpr const char* ACCESS = "Введите пароль доступа";
constexpr const char* REPEAT = "Повторите новый пароль";

class MeterJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        serial_ = SerialLine{defaultSerialBackend(), {}, std::nullopt};
        portNumber = 1;
        deviceData = sim::recognisableBlock();
        documentState = {"own.dRk", true};
        setExchangeTickPeriodForTest(10);
        link_.window = &owner_;
        link_.line = &serial_;
        useJournal(journalPath());
        meter_ = std::make_unique<SimMeter>(folder_.path().toStdString(), std::vector<std::string>{});
        ASSERT_TRUE(meter_->started()) << meter_->failure();
        serial_.portNames =
            test::namedPorts(PortNames{{1, meter_->device()}, {2, folder_.path().toStdString() + "/no-such-device"}});
    }

    void TearDown() override
    {
        installWindowJournal(nullptr);
        closePort(serial_);
        setExchangeTickPeriodForTest(0);
    }

    std::filesystem::path journalPath() const
    {
        return std::filesystem::path(folder_.path().toStdString()) / "j.sqlite";
    }

    void useJournal(const std::filesystem::path& path)
    {
        journal_.emplace(JournalLocation{path, {}, false}, ProgramIdentity{"taxiprog", "2.0", "оператор", "мастерская"},
                         [] { return std::int64_t{1'800'000'000'000}; });
        installWindowJournal(&*journal_);
    }

    std::vector<JournalRecord> records() const
    {
        JournalResult<Journal> journal = Journal::open(journalPath(), JournalAccess::READ);
        EXPECT_TRUE(journal) << journal.failure;
        if (!journal) return {};
        return *journal.value->list({}, 100, RecordOrder::OLDEST_FIRST).value;
    }

    test::FreshProcessRecords freshRecords_;  // first made, last gone: no test sees another's records
    QTemporaryDir folder_;
    QWidget owner_;
    MainWindowLink link_;
    std::optional<ExchangeJournal> journal_;
    std::unique_ptr<SimMeter> meter_;
    SerialLine serial_;
};

// Read, edit, write: the write's "before" is the block read; a second write knows none, since the
// meter then holds what it took of the first.
TEST_F(MeterJournalTest, AWritesBeforeIsTheLastReadOfItsPortInTheRun)
{
    for (int i = 0; i < 3; ++i) {
        ModalScript script;
        script.type(ACCESS, QString());
        if (i > 0) script.message();
        if (i == 0)
            readCommand(link_);
        else
            writeCommand(link_);
        EXPECT_TRUE(script.finished()) << i;
        deviceData.pulsesPerKm = 1000 + 100 * (i + 1);
    }
    const std::vector<JournalRecord> kept = records();
    ASSERT_EQ(kept.size(), 3u);
    const JournalBlock simBlock = journalBlock(sim::recognisableBlock());
    EXPECT_EQ(kept[0].start.command, RecordCommand::READ);
    EXPECT_EQ(kept[0].end->blockRead, simBlock);
    EXPECT_EQ(kept[0].start.program, "taxiprog");
    EXPECT_EQ(kept[0].start.osUser, "оператор");
    EXPECT_EQ(kept[0].start.portNumber, 1);
    EXPECT_EQ(kept[0].start.device, meter_->device());
    EXPECT_EQ(kept[1].start.command, RecordCommand::WRITE);
    EXPECT_EQ(kept[1].start.blockBefore, simBlock);
    EXPECT_EQ(kept[1].end->ending, RecordEnding::DONE);
    EXPECT_EQ(kept[1].end->message, "Данные успешно записаны в таксометре");
    ASSERT_EQ(kept[1].changes.size(), 1u);
    EXPECT_EQ(kept[1].changes[0].line, 17);
    EXPECT_EQ(kept[1].changes[0].after, "Импульсов на км: 1100");
    EXPECT_EQ(kept[2].start.blockBefore, std::nullopt);
    EXPECT_TRUE(kept[2].changes.empty());
    for (const JournalRecord& record : kept) EXPECT_EQ(record.end->exitCode, std::nullopt);
}

// The file a write sends is named, with its digest, when the block is that file's as saved; an
// edited block names none.
TEST_F(MeterJournalTest, AWriteNamesItsFileWhenTheBlockIsThatFilesAsSaved)
{
    const std::string file = folder_.path().toStdString() + "/парк.dRk";
    ASSERT_TRUE(saveSettings(deviceData, file));
    for (const bool modified : {false, true}) {
        documentState = {file, modified};
        ModalScript script;
        script.type(ACCESS, QString()).message();
        writeCommand(link_);
    }
    const std::vector<JournalRecord> kept = records();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].start.settingsPath, file);
    EXPECT_EQ(kept[0].start.settingsSha256, sha256Hex(test::readBytes(file)));
    EXPECT_EQ(kept[1].start.settingsPath, std::nullopt);
    EXPECT_EQ(kept[1].start.settingsSha256, std::nullopt);
}

TEST_F(MeterJournalTest, ThePasswordsKindTheClockSentAndTheLinkTestsVerdicts)
{
    {
        ModalScript script;
        script.type("Введите новый пароль администратора", QStringLiteral("918273"))
            .type(REPEAT, QStringLiteral("918273"))
            .type(ACCESS, QString())
            .message();
        passwordCommand(link_, ExchangeOperation::PASSWORD_ADMIN);
    }
    {
        ModalScript script;
        script.type(ACCESS, QString())
            .on(ModalScript::titled("Дата и время"), [](QWidget* w) { ModalScript::clickButton(w, "1"); })
            .message();
        dateTimeCommand(link_);
    }
    {
        ModalScript script;
        script.type(ACCESS, QString()).on(ModalScript::titled("Проверка таксометров"), [](QWidget* w) {
            // Cancel once the first verdict is in.
            EXPECT_TRUE(QTest::qWaitFor([] { return linkTest.verdicts == 1; }, 10000));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        linkTestCommand(link_);
    }
    const std::vector<JournalRecord> kept = records();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].start.command, RecordCommand::PASSWORD);
    EXPECT_EQ(kept[0].start.passwordKind, PasswordKind::ADMIN);
    EXPECT_EQ(kept[0].end->message, "Пароль администратора установлен");
    EXPECT_EQ(kept[1].start.command, RecordCommand::CLOCK);
    EXPECT_EQ(kept[1].start.clockSent, clockSentText(clockSetting));
    EXPECT_EQ(kept[1].end->ending, RecordEnding::DONE);
    EXPECT_EQ(kept[2].start.command, RecordCommand::LINK_TEST);
    EXPECT_EQ(kept[2].end->ending, RecordEnding::DONE);
    EXPECT_EQ(kept[2].end->message, "Таксометр ответил в 1 из 1 цикла");
    const std::string bytes =
        test::readBytes(journalPath().string()) + test::readBytes(journalPath().string() + "-wal");
    EXPECT_EQ(bytes.find("918273"), std::string::npos) << "no password in the journal";
}

// Another program's file where the journal should be: a write is refused with a box naming it and
// why, before any prompt, and nothing reaches the meter; a read goes on after one warning, the next read after none.
TEST_F(MeterJournalTest, AJournalThatTakesNoRecordRefusesAChangeAndWarnsAReadOnce)
{
    const std::filesystem::path foreign = std::filesystem::path(folder_.path().toStdString()) / "other.sqlite";
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.string().c_str(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database, "CREATE TABLE invoices (id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
    const std::string before = test::readBytes(foreign.string());
    useJournal(foreign);
    const std::string named = "Журнал работ «" + foreign.string() + "»: это база SQLite другой программы";

    ModalScript refused;
    refused.message();  // before the password's prompt: nobody types it for nothing
    writeCommand(link_);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].caption, "Журнал работ");
    EXPECT_EQ(refused.messages[0].icon, QMessageBox::Critical);
    EXPECT_NE(refused.messages[0].text.find(named), std::string::npos) << refused.messages[0].text;
    EXPECT_NE(refused.messages[0].text.find("команда не выполнена"), std::string::npos);
    EXPECT_TRUE(meter_->frames().empty());

    ModalScript warned;
    warned.type(ACCESS, QString()).message().type(ACCESS, QString());
    readCommand(link_);
    readCommand(link_);
    ASSERT_EQ(warned.messages.size(), 1u);
    EXPECT_EQ(warned.messages[0].icon, QMessageBox::Warning);
    EXPECT_NE(warned.messages[0].text.find("Обмен идет без записи в журнал работ"), std::string::npos);
    EXPECT_EQ(meter_->framesOnceThere(2).size(), 2u) << "both reads ran";
    EXPECT_EQ(test::readBytes(foreign.string()), before) << "the file left as it was";
}

// COM2 does not open, the operator picks COM1 in the port dialog: each record names the port of
// its own frames.
TEST_F(MeterJournalTest, APortChosenAfterAFailedOpenHasARecordOfItsOwn)
{
    portNumber = 2;
    ModalScript script(10000);
    script.type(ACCESS, QString())
        .message()  // "Порт не открывается :-("
        .on(ModalScript::titled("COM-порт"),
            [](QWidget* w) { ModalScript::clickButton(w, controlName(DialogButton::OK)); });
    readCommand(link_);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(portNumber, 1);
    const std::vector<JournalRecord> kept = records();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].start.portNumber, 2);
    EXPECT_EQ(kept[0].end->ending, RecordEnding::PORT_REFUSED);
    EXPECT_EQ(kept[1].start.portNumber, 1);
    EXPECT_EQ(kept[1].start.device, meter_->device());
    EXPECT_EQ(kept[1].end->ending, RecordEnding::DONE);
}

}  // namespace
}  // namespace taxi
