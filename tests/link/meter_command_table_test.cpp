// The meter command table is what both programs route by: a row added with a button, a word or
// a request that another row already has would run the wrong command.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "link/meter_command_table.h"

namespace taxi {
namespace {

TEST(MeterCommandTable, EveryButtonWordAndRequestLeadsBackToItsOwnRow)
{
    std::set<std::pair<std::string, std::string>> words;
    for (const MeterCommandRow& row : METER_COMMANDS) {
        const std::string name = row.button.text;
        EXPECT_EQ(&meterCommand(row.command), &row) << name;
        EXPECT_EQ(meterCommandOfButton(row.button.control), &row) << name;
        if (row.operation != ExchangeOperation::NONE) {
            EXPECT_EQ(meterCommandOf(row.operation), &row) << name;
        }
        if (row.singleRequest != 0) {
            EXPECT_EQ(meterCommandSending(row.singleRequest), &row) << name;
            EXPECT_NE(row.requestName, nullptr) << name;
        }
        ASSERT_NE(row.cliWord, nullptr) << name;
        EXPECT_TRUE(words.insert({row.cliWord, row.cliKind ? row.cliKind : ""}).second) << name;
    }
    EXPECT_EQ(meterCommandOfButton(MainWindowControl::OPEN_FILE), nullptr);
    EXPECT_EQ(meterCommandSending(CommandCode::READ_SETTINGS), nullptr);
}

// The ending a command tells apart wins over its other failures; success is never one of them.
TEST(MeterCommandTable, WhatACommandTellsAfterEachEnding)
{
    const MeterCommandRow& write = meterCommand(MeterCommand::WRITE);
    EXPECT_STREQ(messageAfter(write, ExchangeEnding::SUCCESS).text, WRITE_DONE_TEXT);
    EXPECT_STREQ(messageAfter(write, ExchangeEnding::TARIFFS_NOT_TAKEN).text, TARIFFS_NOT_TAKEN_TEXT);
    EXPECT_EQ(messageAfter(write, ExchangeEnding::NO_ANSWER).box, BoxKind::NONE);

    const MeterCommandRow& clock = meterCommand(MeterCommand::DATE_TIME);
    for (const ExchangeEnding ending : {ExchangeEnding::CANCELLED, ExchangeEnding::NO_ANSWER, ExchangeEnding::BAD_DATA})
        EXPECT_STREQ(messageAfter(clock, ending).text, CLOCK_NOT_SET_TEXT);
    EXPECT_EQ(messageAfter(meterCommand(MeterCommand::READ), ExchangeEnding::SUCCESS).box, BoxKind::NONE);
}

}  // namespace
}  // namespace taxi
