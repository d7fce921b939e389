// The meter command table is what the engine and the trace go by: a row added with an operation
// or a request that another row already has would run, or be told as, the wrong command. (The
// programs' tables check their buttons and words at compile time.)
#include <gtest/gtest.h>

#include <string>

#include "link/ending_texts.h"
#include "link/meter_command_table.h"
#include "link/transfer_layouts.h"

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
            EXPECT_EQ(isPasswordCommand(row.singleRequest), row.carries == Carried::NEW_PASSWORD) << index;
            EXPECT_TRUE(requestFrameLength(row.singleRequest)) << index;
        }
        if (row.answer.code != 0) {
            EXPECT_EQ(meterCommandAnswered(row.answer.code), &row) << index;
            EXPECT_NE(row.answer.name, nullptr) << index;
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

// A command whose answer holds a number tells it after its success text, in both programs; its
// failures, and every other command, tell their texts alone.
TEST(MeterCommandTable, ANumberTheAnswerHoldsIsToldAfterTheSuccessText)
{
    constexpr MeterCommandRow numberRead{.command = MeterCommand::READ,
                                         .answer = {0x7B, AnswerHolds::NUMBER, "номер"},
                                         .success = {BoxKind::PLAIN, "Номер:", DONE_CAPTION},
                                         .failure = {BoxKind::ERROR, "Нет номера", ERROR_CAPTION}};
    Reply reply;
    const auto answer = numberAnswer(0x7B, 4000000123u);
    std::copy(answer.begin(), answer.end(), reply.buffer.begin());
    reply.count = NUMBER_ANSWER_LENGTH;
    EXPECT_EQ(toldText(numberRead, ExchangeEnding::SUCCESS, reply), "Номер: 4000000123");
    EXPECT_EQ(toldText(numberRead, ExchangeEnding::NO_ANSWER, reply), "Нет номера");
    EXPECT_EQ(toldText(meterCommand(MeterCommand::DATE_TIME), ExchangeEnding::SUCCESS, reply), CLOCK_SET_TEXT);
    EXPECT_EQ(toldText(meterCommand(MeterCommand::WRITE), ExchangeEnding::NO_ANSWER, reply), "");
}

}  // namespace
}  // namespace taxi
