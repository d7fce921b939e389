// The meter command table is what the engine and the trace go by: a row added with an operation
// or a request that another row already has would run, or be told as, the wrong command. (The
// programs' tables check their buttons and words at compile time.)
#include <gtest/gtest.h>

#include <string>

#include "link/meter_command_table.h"

namespace taxi {
namespace {

TEST(MeterCommandTable, EveryOperationAndRequestLeadsBackToItsOwnRow)
{
    for (const MeterCommandRow& row : METER_COMMANDS) {
        const int index = static_cast<int>(row.command);
        EXPECT_EQ(&meterCommand(row.command), &row) << index;
        if (row.operation != ExchangeOperation::NONE) {
            EXPECT_EQ(meterCommandOf(row.operation), &row) << index;
        }
        if (row.singleRequest != 0) {
            EXPECT_EQ(meterCommandSending(row.singleRequest), &row) << index;
            EXPECT_NE(row.requestName, nullptr) << index;
        }
    }
    EXPECT_EQ(meterCommandOf(ExchangeOperation::NONE), nullptr);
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
