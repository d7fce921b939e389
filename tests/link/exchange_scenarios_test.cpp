// Every operation against a scripted meter, tick by tick: when it ends, how, and what
// went out on the line on the way.
#include <optional>

#include "tests/link/engine_fixture.h"

namespace taxi::test {
namespace {

using Commands = std::vector<std::uint8_t>;

// One row of the table: what to run, how the meter and the line behave, and what must have
// happened by the end. The rows use designated initializers, which C++ accepts only in declaration
// order, so moving a field here breaks the rows that set it. An expectation left out usually still
// counts: the test compares it with the default given here.
struct Scenario {
    std::string name;
    ExchangeOperation operation = ExchangeOperation::READ;
    MeterScript meter = {};
    // Ticks count from 1 at the first tick after the opening, so a row that ends on the very first
    // tick expects 1.
    int endTick = 0;
    int result = 0;  // -1 success, 0 failure
    // Checked apart from result, because -1 does not imply SUCCESS: a read answered with another
    // code ends with -1 and WRONG_PASSWORD, and a write whose tariff 1 goes unanswered ends with
    // -1 and TARIFFS_NOT_TAKEN.
    ExchangeEnding ending = ExchangeEnding::SUCCESS;
    // Left empty, it requires that no message was shown at all.
    std::optional<ErrorBox> error = {};          // the engine's own message, if any
    // Left empty, it requires that no request counted as sent, as in the rows where the system
    // refuses the frame.
    Commands commands = {};                      // every request sent, in order
    int opens = 0;                               // times the port was opened
    std::vector<int> written = {};               // the list lines whose values the meter took
    std::vector<int> unconfirmed = {};           // the lines of the request on its way at the ending
    // A NO_ANSWER row that leaves this out therefore requires SILENCE as the last miss.
    ReplyFault lastMiss = ReplyFault::SILENCE;   // checked when the ending is NO_ANSWER
    // Run once on the fixture's line before the exchange starts; an empty function leaves the line
    // as the fixture set it up.
    std::function<void(MemoryLine&)> line = {};  // what the line does besides carrying the meter's answers
    // Unlike commands or written, an empty list here means the captions are not compared, so a row
    // cannot require that there were none.
    std::vector<std::string> captions = {};      // checked when given
    std::vector<int> positions = {};             // checked when given
};

// Keeps the scenario's name, not its bytes, in test names and failure reports.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Appends the whole run each time, so repeated({0x94, 0x93}, 10) is twenty commands in alternating
// order, not ten of one and then ten of the other. Zero times gives an empty list.
Commands repeated(Commands run, int times)
{
    Commands all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), run.begin(), run.end());
    return all;
}

// The left operand is a copy that is extended and returned, so neither argument changes. A bare
// braced list cannot be an operand of +, which is why the rows spell out Commands{0x67}.
Commands operator+(Commands a, const Commands& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Has to agree with the first five entries of writeCommands(), since rows put this list in front
// of the tariff requests to describe one write.
Commands headerLines() { return {0x62, 0x63, 0x64, 0x65, 0x66}; }
// The tariff requests of a full write from number first to the last, counting tariffs from 1.
Commands tariffsFrom(int first)
{
    const Commands all = writeCommands();
    // Five header requests come first, so tariff 1 is at index 5, which is 4 + 1. A first of 0
    // would let the last header request in, and a number beyond the last tariff plus one would
    // start past the end of the list.
    return Commands(all.begin() + 4 + first, all.end());
}

using Lines = std::vector<int>;

// Both ends are included: range(1, 5) is 1, 2, 3, 4, 5. A last below first gives an empty list.
Lines range(int first, int last)
{
    Lines lines;
    for (int line = first; line <= last; ++line) lines.push_back(line);
    return lines;
}

// A separate overload from the one for Commands, as vectors of int and of bytes are unrelated
// types. It only joins and never sorts, so the operands must already be in the order the engine
// reports its lines.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Five header lines (1 to 5), nine tariffs (6 to 14), two switch-on times (15 and 16) and the
// pulses (17).
Lines allLines() { return range(1, 17); }

// The first `misses[c]` requests with command c go unanswered; all else is answered well.
MeterScript missesFirst(std::map<std::uint8_t, int> misses)
{
    // The map is captured by value because the script runs long after this function has returned.
    // The count nth starts at 0 for each command, so {0x70, 2} leaves requests 0 and 1 unanswered
    // and answers request 2. A command that is not in the map is never missed.
    return [=](std::uint8_t command, int nth) {
        const auto it = misses.find(command);
        return it != misses.end() && nth < it->second ? silence() : goodAnswer(command);
    };
}

// 10 at the opening, then each attempt's send and miss with the attempts left before it.
std::vector<std::string> countdownCaptions()
{
    // The opening shows the full count before anything is sent, so captionFor(10) appears three
    // times in a row: once here and twice from the first pass of the loop.
    std::vector<std::string> captions{captionFor(10)};
    // Inserts two equal captions per attempt, one for the send and one for the miss. Ten attempts
    // give twenty, 21 with the opening.
    for (int left = 10; left >= 1; --left) captions.insert(captions.end(), 2, captionFor(left));
    return captions;
}

// State 1281 + n shows 3 * (n + 2); the completed state 1 shows 6; the ending 100.
std::vector<int> fullWritePositions()
{
    std::vector<int> positions;
    // Runs from 6 at n = 0 to 87 at n = 27: 28 positions, two for each of the fourteen requests of
    // a write. Adding a request to the write lengthens this list by two.
    for (int n = 0; n <= 27; ++n) positions.push_back(3 * (n + 2));
    positions.push_back(6);
    positions.push_back(100);
    return positions;
}

// The port lost, as the engine says it: the port, the device and the system's reason.
ErrorBox lostPortBox()
{
#ifdef _WIN32
    return {"Порт COM1 пропал\nInput/output error", "Ошибка связи"};
#else
    return {"Порт COM1 (/dev/ttyUSB0) пропал\nInput/output error", "Ошибка связи"};
#endif
}

// Builds the table in stages: first the rows written by hand, then generated ones for an open
// shift at each request of a write, for line noise, and last the rows where the device disappears.
// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores.
std::vector<Scenario> scenarios()
{
    using Op = ExchangeOperation;
    // Carries a right checksum, so the row that uses it gets past that check and is missed for its
    // code, with NOT_A_REPLY and not BAD_CHECKSUM as the last miss.
    const Bytes marker = withChecksum({3, ReplyCode::NOT_A_REPLY});
    // The end ticks follow from the retries. A read or password answered at once ends at tick 14
    // and each miss adds 24: two misses give 14 + 2 * 24 = 62, ten attempts without an answer 14 +
    // 9 * 24 = 230. In a write, request k is settled at tick 10 * k and each miss adds 12: a
    // silent first request ends at 10 + 9 * 12 = 118, a silent tariff 2, the seventh request, at
    // 70 + 9 * 12 = 178. A change in the engine's delays moves these numbers together.
    std::vector<Scenario> all = {
        {.name = "read_no_meter",
         .operation = Op::READ,
         .meter = noMeter(),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = NO_ANSWER,
         .commands = repeated({0x70}, 10),
         .opens = 10,
         .captions = countdownCaptions()},
        {.name = "read_good",
         .operation = Op::READ,
         .meter = goodMeter(),
         .endTick = 14,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = {0x70},
         .opens = 1,
         .captions = {captionFor(10), captionFor(10)},
         .positions = {66, 99, 100}},
        // The read command judges every other code; the meter's answer to a wrong password is one.
        {.name = "read_takes_any_other_code",
         .operation = Op::READ,
         .meter = except(0x70, replyWithCode(ReplyCode::INVALID_DATA)),
         .endTick = 14,
         .result = -1,
         .ending = ExchangeEnding::WRONG_PASSWORD,
         .commands = {0x70},
         .opens = 1},
        {.name = "read_shift_open_says_so",
         .operation = Op::READ,
         .meter = except(0x70, replyWithCode(ReplyCode::SHIFT_OPEN)),
         .endTick = 14,
         .result = 0,
         .ending = ExchangeEnding::SHIFT_OPEN,
         .error = SHIFT_IS_OPEN,
         .commands = {0x70},
         .opens = 1},
        {.name = "read_answered_at_third_try",
         .operation = Op::READ,
         .meter = missesFirst({{0x70, 2}}),
         .endTick = 62,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = repeated({0x70}, 3),
         .opens = 3,
         .captions = {captionFor(10), captionFor(10), captionFor(10), captionFor(9), captionFor(9), captionFor(8)}},
        // A reply cut on its way, its checksum still right, is missed as a damaged one is.
        {.name = "read_cut_reply_is_a_miss",
         .operation = Op::READ,
         .meter =
             [](std::uint8_t command, int nth) {
                 // The whole reply has to be longer than 249 bytes, or the copy below would cut
                 // nothing or read past its end.
                 const Bytes whole = goodAnswer(command);
                 // The checksum is computed anew over the shortened bytes, so only the length
                 // gives the cut away. The second request gets the whole reply, which puts the end
                 // at 14 + 24 = 38.
                 return nth == 0 ? withChecksum(Bytes(whole.begin(), whole.begin() + 249)) : whole;
             },
         .endTick = 38,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = repeated({0x70}, 2),
         .opens = 2},
        {.name = "read_rejection_marker_is_a_miss",
         .operation = Op::READ,
         .meter = except(0x70, marker),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = garbled("метка 0x54 вместо кода"),
         .commands = repeated({0x70}, 10),
         .opens = 10,
         .lastMiss = ReplyFault::NOT_A_REPLY},
        {.name = "read_bad_checksum_is_told",
         .operation = Op::READ,
         .meter = except(0x70, Bytes{3, 0x71, 0x00}),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = garbled("контрольная сумма не сходится"),
         .commands = repeated({0x70}, 10),
         .opens = 10,
         .lastMiss = ReplyFault::BAD_CHECKSUM},
        {.name = "read_endless_stream_is_told",
         .operation = Op::READ,
         .meter = goodMeter(),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = garbled("поток байтов без конца"),
         .commands = repeated({0x70}, 10),
         .opens = 10,
         .lastMiss = ReplyFault::ENDLESS,
         .line = [](MemoryLine& line) { line.streamAnswers = true; }},
        {.name = "read_cut_reply_every_time_is_told",
         .operation = Op::READ,
         .meter =
             [](std::uint8_t command, int) {
                 const Bytes whole = goodAnswer(command);
                 // The same cut on every attempt, whatever its number, so the attempts run out and
                 // the ending has to name this fault instead of plain silence.
                 return withChecksum(Bytes(whole.begin(), whole.begin() + 249));
             },
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = garbled("ответ на чтение обрезан"),
         .commands = repeated({0x70}, 10),
         .opens = 10,
         .lastMiss = ReplyFault::CUT_READ_REPLY},
        // A frame the system refused never reached the meter: said so, not "no answer" alone.
        {.name = "read_never_sent_is_told",
         .operation = Op::READ,
         .meter = goodMeter(),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = ErrorBox{"Нет ответа от таксометра\nЗапрос не отправлен: записано 0 байт из 8", "Ошибка связи"},
         .opens = 10,
         .lastMiss = ReplyFault::NOT_SENT,
         .line = [](MemoryLine& line) { line.refusedWrites = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }},

        {.name = "taximeter_password_good",
         .operation = Op::PASSWORD_TAXIMETER,
         .meter = goodMeter(),
         .endTick = 14,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = {0x99},
         .opens = 1,
         .positions = {66, 99, 100}},
        {.name = "shift_password_good",
         .operation = Op::PASSWORD_SHIFT,
         .meter = goodMeter(),
         .endTick = 14,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = {0x9C},
         .opens = 1},
        {.name = "admin_password_good",
         .operation = Op::PASSWORD_ADMIN,
         .meter = goodMeter(),
         .endTick = 14,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = {0x98},
         .opens = 1},
        // The meter's answer to a wrong access password: nothing is set.
        {.name = "password_refused",
         .operation = Op::PASSWORD_ADMIN,
         .meter = except(0x98, replyWithCode(ReplyCode::INVALID_DATA)),
         .endTick = 14,
         .result = 0,
         .ending = ExchangeEnding::REFUSED,
         .error = REFUSED,
         .commands = {0x98},
         .opens = 1},
        {.name = "password_shift_open",
         .operation = Op::PASSWORD_SHIFT,
         .meter = except(0x9C, replyWithCode(ReplyCode::SHIFT_OPEN)),
         .endTick = 14,
         .result = 0,
         .ending = ExchangeEnding::SHIFT_OPEN,
         .error = SHIFT_IS_OPEN,
         .commands = {0x9C},
         .opens = 1},
        {.name = "password_no_meter",
         .operation = Op::PASSWORD_TAXIMETER,
         .meter = noMeter(),
         .endTick = 230,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = NO_ANSWER,
         .commands = repeated({0x99}, 10),
         .opens = 10},

        {.name = "write_good",
         .operation = Op::WRITE,
         .meter = goodMeter(),
         .endTick = 140,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = writeCommands(),
         .opens = 1,
         .written = allLines(),
         .positions = fullWritePositions()},
        {.name = "write_no_meter",
         .operation = Op::WRITE,
         .meter = noMeter(),
         .endTick = 118,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = NO_ANSWER,
         .commands = repeated({0x62}, 10),
         .opens = 10},
        {.name = "write_tariff_1_unanswered",
         .operation = Op::WRITE,
         .meter = except(0x67, silence()),
         .endTick = 156,
         .result = -1,
         .ending = ExchangeEnding::TARIFFS_NOT_TAKEN,
         .commands = headerLines() + repeated({0x67}, 9),
         .opens = 1,
         .written = range(1, 5)},
        // A write the meter took part of shows no box of the engine's: its command tells it whole.
        {.name = "write_tariff_2_unanswered",
         .operation = Op::WRITE,
         .meter = except(0x68, silence()),
         .endTick = 178,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .commands = headerLines() + Commands{0x67} + repeated({0x68}, 10),
         .opens = 1,
         .written = range(1, 6) + Lines{15, 17}},
        // Only header line 1 reopens the port on a retry; each good reply gives the next
        // request ten attempts again.
        {.name = "write_each_request_has_its_own_attempts",
         .operation = Op::WRITE,
         .meter = missesFirst({{0x62, 3}, {0x63, 9}, {0x64, 9}}),
         .endTick = 140 + 12 * (3 + 9 + 9),
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands =
             repeated({0x62}, 4) + repeated({0x63}, 10) + repeated({0x64}, 10) + Commands{0x65, 0x66} + tariffsFrom(1),
         .opens = 4,
         .written = allLines()},
        // The meter refuses every request with a wrong access password and stores nothing.
        {.name = "write_refused",
         .operation = Op::WRITE,
         .meter = [](std::uint8_t, int) { return replyWithCode(ReplyCode::INVALID_DATA); },
         .endTick = 10,
         .result = 0,
         .ending = ExchangeEnding::REFUSED,
         .error = REFUSED,
         .commands = {0x62},
         .opens = 1},
        {.name = "write_refused_after_the_header_lines",
         .operation = Op::WRITE,
         .meter = except(0x67, replyWithCode(ReplyCode::INVALID_DATA)),
         .endTick = 60,
         .result = 0,
         .ending = ExchangeEnding::REFUSED,
         .commands = headerLines() + Commands{0x67},
         .opens = 1,
         .written = range(1, 5)},
        {.name = "write_shift_open_at_tariff_1_after_misses",
         .operation = Op::WRITE,
         .meter =
             [](std::uint8_t command, int nth) {
                 if (command != 0x67) return goodAnswer(command);
                 // Requests 0 to 7 are missed and the ninth is answered, at tick 60 + 8 * 12 =
                 // 156. That is the same tick on which write_tariff_1_unanswered gives up after
                 // its ninth request, so this row shows that an answer to the last attempt still
                 // decides the ending.
                 return nth < 8 ? silence() : replyWithCode(ReplyCode::SHIFT_OPEN);
             },
         .endTick = 156,
         .result = 0,
         .ending = ExchangeEnding::SHIFT_OPEN,
         .commands = headerLines() + repeated({0x67}, 9),
         .opens = 1,
         .written = range(1, 5)},

        {.name = "date_time_good",
         .operation = Op::DATE_TIME,
         .meter = goodMeter(),
         .endTick = 39,
         .result = -1,
         .ending = ExchangeEnding::SUCCESS,
         .commands = {0x94, 0x93},
         .opens = 1,
         .positions = {40, 60, 80, 100, 100}},
        {.name = "date_time_time_never_answered",
         .operation = Op::DATE_TIME,
         .meter = except(0x93, silence()),
         .endTick = 480,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = NO_ANSWER,
         .commands = repeated({0x94, 0x93}, 10),
         .opens = 10},
        // The accepted date does not give the time a fresh count.
        {.name = "date_time_misses_counted_together",
         .operation = Op::DATE_TIME,
         .meter =
             [](std::uint8_t command, int nth) {
                 // Four missed dates and six missed times make the ten misses that end the
                 // exchange. A missed date costs 27 ticks and a date accepted with its time missed
                 // 49, the last such round ending after 39: 4 * 27 + 5 * 49 + 39 = 392.
                 if (command == 0x94) return nth < 4 ? silence() : goodAnswer(command);
                 return silence();
             },
         .endTick = 392,
         .result = 0,
         .ending = ExchangeEnding::NO_ANSWER,
         .error = NO_ANSWER,
         .commands = repeated({0x94}, 4) + repeated({0x94, 0x93}, 6),
         .opens = 10},
        {.name = "date_answered_with_time_code",
         .operation = Op::DATE_TIME,
         .meter = except(0x94, replyWithCode(ReplyCode::TIME_ACCEPTED)),
         .endTick = 17,
         .result = 0,
         .ending = ExchangeEnding::UNEXPECTED_ANSWER,
         .commands = {0x94},
         .opens = 1},
        {.name = "time_answered_with_date_code",
         .operation = Op::DATE_TIME,
         .meter = except(0x93, replyWithCode(ReplyCode::DATE_ACCEPTED)),
         .endTick = 39,
         .result = 0,
         .ending = ExchangeEnding::UNEXPECTED_ANSWER,
         .commands = {0x94, 0x93},
         .opens = 1},
        {.name = "date_invalid",
         .operation = Op::DATE_TIME,
         .meter = except(0x94, replyWithCode(ReplyCode::INVALID_DATA)),
         .endTick = 17,
         .result = 0,
         .ending = ExchangeEnding::BAD_DATA,
         .error = BAD_DATA,
         .commands = {0x94},
         .opens = 1},
        {.name = "time_invalid",
         .operation = Op::DATE_TIME,
         .meter = except(0x93, replyWithCode(ReplyCode::INVALID_DATA)),
         .endTick = 39,
         .result = 0,
         .ending = ExchangeEnding::BAD_DATA,
         .error = BAD_DATA,
         .commands = {0x94, 0x93},
         .opens = 1},
        {.name = "date_shift_open",
         .operation = Op::DATE_TIME,
         .meter = except(0x94, replyWithCode(ReplyCode::SHIFT_OPEN)),
         .endTick = 17,
         .result = 0,
         .ending = ExchangeEnding::SHIFT_OPEN,
         .error = SHIFT_IS_OPEN,
         .commands = {0x94},
         .opens = 1},
        {.name = "time_shift_open",
         .operation = Op::DATE_TIME,
         .meter = except(0x93, replyWithCode(ReplyCode::SHIFT_OPEN)),
         .endTick = 39,
         .result = 0,
         .ending = ExchangeEnding::SHIFT_OPEN,
         .error = SHIFT_IS_OPEN,
         .commands = {0x94, 0x93},
         .opens = 1},
    };

    // ReplyCode::SHIFT_OPEN ends the write at whichever request it answers; the meter keeps
    // what it acknowledged before: header line i is line i, tariff k line 5 + k, tariff 1 also
    // switch-on time 1 and the pulses (15, 17), tariff 2 switch-on time 2 and the pulses (16, 17).
    const Lines withTimes = {15, 16, 17};
    const std::vector<Lines> takenBeforeRequest = {
        {},
        {1},
        {1, 2},
        {1, 2, 3},
        {1, 2, 3, 4},
        range(1, 5),
        range(1, 6) + Lines{15, 17},
        range(1, 7) + withTimes,
        range(1, 8) + withTimes,
        range(1, 9) + withTimes,
        range(1, 10) + withTimes,
        range(1, 11) + withTimes,
        range(1, 12) + withTimes,
        range(1, 13) + withTimes,
    };
    // Needs exactly as many requests as takenBeforeRequest has entries, fourteen, because the loop
    // indexes that list without a bounds check.
    const Commands full = writeCommands();
    for (int k = 0; k < static_cast<int>(full.size()); ++k) {
        // Only the first is no partial write, and shows the engine's box.
        all.push_back({.name = "write_shift_open_at_request_" + std::to_string(k + 1),
                       .operation = Op::WRITE,
                       .meter = except(full[k], replyWithCode(ReplyCode::SHIFT_OPEN)),
                       .endTick = 10 * (k + 1),
                       .result = 0,
                       .ending = ExchangeEnding::SHIFT_OPEN,
                       .error = k == 0 ? std::optional<ErrorBox>(SHIFT_IS_OPEN) : std::nullopt,
                       .commands = Commands(full.begin(), full.begin() + k + 1),
                       .opens = 1,
                       .written = takenBeforeRequest[static_cast<std::size_t>(k)]});
    }
    // Line noise is no reply, whatever it adds up to: a lone 00, or 01 FF, is retried as a miss
    // after every kind of request, and the ending says the answers were too short.
    struct NoisedRequest {
        // Becomes the tail of the test name, hence the underscore instead of a space.
        const char* name;
        Op operation;
        // Only this request is answered with noise; the others get good answers, so the exchange
        // does reach it.
        std::uint8_t command;
        // Ten attempts at the noised request: 80 + 9 * 12 = 188 for tariff 3, 17 + 9 * 27 = 260
        // for the date, 39 + 9 * 49 = 480 for the time, whose every retry sends the date again.
        int endTick;
        Commands commands;
        int opens;
        // Also decides the message: with no line taken the engine's box is expected, otherwise
        // none, since a partial write is told by its command.
        Lines written;
    };
    // Tariff 3 stands for the tariffs, so its row has lines already taken and keeps the port open
    // through its retries.
    const NoisedRequest noised[] = {
        {"read", Op::READ, 0x70, 230, repeated({0x70}, 10), 10, {}},
        {"password", Op::PASSWORD_SHIFT, 0x9C, 230, repeated({0x9C}, 10), 10, {}},
        {"header_line", Op::WRITE, 0x62, 118, repeated({0x62}, 10), 10, {}},
        {"tariff", Op::WRITE, 0x69, 188, headerLines() + Commands{0x67, 0x68} + repeated({0x69}, 10), 1,
         range(1, 7) + withTimes},
        {"date", Op::DATE_TIME, 0x94, 260, repeated({0x94}, 10), 10, {}},
        {"time", Op::DATE_TIME, 0x93, 480, repeated({0x94, 0x93}, 10), 10, {}},
    };
    // Crosses each request with both noises. The bytes 01 and FF add up to 0x100, whose low byte
    // is zero just like the lone 00. The pairs deduce their first type as const char*, which lets
    // the two names of different length share one braced list.
    for (const NoisedRequest& r : noised)
        for (const auto& [noiseName, noise] : {std::pair{"00", Bytes{0x00}}, std::pair{"01_FF", Bytes{0x01, 0xFF}}})
            all.push_back(
                {.name = std::string("noise_") + noiseName + "_after_" + r.name,
                 .operation = r.operation,
                 .meter = except(r.command, noise),
                 .endTick = r.endTick,
                 .result = 0,
                 .ending = ExchangeEnding::NO_ANSWER,
                 .error = r.written.empty() ? std::optional<ErrorBox>(garbled("короче трех байт")) : std::nullopt,
                 .commands = r.commands,
                 .opens = r.opens,
                 .written = r.written,
                 .lastMiss = ReplyFault::TOO_SHORT});

    // The device gone (a pulled adapter): the exchange ends at the failed write or read, with no
    // retry into the dead port. A frame the system refused is not among those sent; one that went
    // out before the line failed is named as unconfirmed.
    const auto goneAt = [](int write, bool afterTheWrite) {
        // Captures by value, as the returned function is called after write and afterTheWrite are
        // gone. The write index counts from 0.
        return [=](MemoryLine& line) {
            line.goneAtWrite = write;
            line.goneAfterTheWrite = afterTheWrite;
        };
    };
    // No commands are given, which requires that the refused frame is not counted as sent. The
    // failure shows on the sending tick itself, hence tick 1.
    all.push_back({.name = "write_device_gone_at_the_first_request",
                   .operation = Op::WRITE,
                   .meter = goodMeter(),
                   .endTick = 1,
                   .result = 0,
                   .ending = ExchangeEnding::PORT_LOST,
                   .error = lostPortBox(),
                   .opens = 1,
                   .line = goneAt(0, false)});
    all.push_back({.name = "write_device_gone_after_a_middle_request_went_out",
                   .operation = Op::WRITE,
                   .meter = goodMeter(),
                   .endTick = 80,
                   .result = 0,
                   .ending = ExchangeEnding::PORT_LOST,
                   .commands = headerLines() + Commands{0x67, 0x68, 0x69},
                   .opens = 1,
                   .written = range(1, 7) + withTimes,
                   .unconfirmed = {8},
                   .line = goneAt(7, true)});
    all.push_back({.name = "write_device_gone_at_the_last_request",
                   .operation = Op::WRITE,
                   .meter = goodMeter(),
                   .endTick = 131,
                   .result = 0,
                   .ending = ExchangeEnding::PORT_LOST,
                   .commands = Commands(full.begin(), full.end() - 1),
                   .opens = 1,
                   .written = range(1, 13) + withTimes,
                   .line = goneAt(13, false)});
    // Tick 14 is when the reply would have been collected. The request did go out, but a read
    // carries no list lines, so nothing is unconfirmed, and one opening shows that there was no
    // retry.
    all.push_back({.name = "read_device_gone_after_the_request_went_out",
                   .operation = Op::READ,
                   .meter = goodMeter(),
                   .endTick = 14,
                   .result = 0,
                   .ending = ExchangeEnding::PORT_LOST,
                   .error = lostPortBox(),
                   .commands = {0x70},
                   .opens = 1,
                   .line = goneAt(0, true)});
    return all;
}

// Joins the engine fixture with one row of the table. GoogleTest builds a new fixture object for
// each row, so members changed by one scenario do not carry over to the next.
class ExchangeScenario : public EngineTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ExchangeScenario, EndsOnItsTickWithItsOutcome)
{
    const Scenario& s = GetParam();
    // The script and the line's faults have to be in place before runExchange, since the first
    // request can go out on the first tick.
    script = s.meter;
    // Calling an empty std::function throws, and most rows leave this one unset.
    if (s.line) s.line(line);

    runExchange(s.operation);

    // Stops the test here if the exchange never ended; the checks below would only report the
    // consequences.
    ASSERT_TRUE(rec.ended()) << "still running after " << tickCount << " ticks";
    EXPECT_EQ(rec.endTick, s.endTick);
    EXPECT_EQ(rec.endResults, std::vector<int>{s.result}) << "the window ends once";
    EXPECT_EQ(rec.errors, s.error ? std::vector<ErrorBox>{*s.error} : std::vector<ErrorBox>{});
    EXPECT_EQ(sentCommands(), s.commands);
    EXPECT_EQ(line.openCount, s.opens);
    EXPECT_FALSE(line.openDevice) << "the port is closed at every ending";
    EXPECT_EQ(rec.timerStarts, 1);
    EXPECT_EQ(rec.timerStops, 1);
    // Any result other than 0 brings one pause of 50, so the -1 endings WRONG_PASSWORD and
    // TARIFFS_NOT_TAKEN expect it as well as SUCCESS.
    EXPECT_EQ(rec.pauses, s.result ? std::vector<int>{50} : std::vector<int>{});
    EXPECT_EQ(rec.portDialogRuns, 0);

    EXPECT_EQ(exchange.result.ending, s.ending);
    EXPECT_EQ(exchange.result.writtenLines, s.written);
    EXPECT_EQ(exchange.result.unconfirmedLines, s.unconfirmed);
    // A retried exchange may succeed or end otherwise after earlier misses, so the last miss is
    // compared only where it explains the ending.
    if (s.ending == ExchangeEnding::NO_ANSWER) {
        EXPECT_EQ(exchange.result.lastMiss, s.lastMiss);
    }

    // Every frame is checked, retries included: whichever operation sent it, it must carry the
    // access password.
    for (const WrittenFrame& frame : line.writes) {
        // An ASSERT, because the lines below index up to byte 6 and must not run on a shorter
        // frame.
        ASSERT_GE(frame.bytes.size(), 8u);
        // Bytes 2 to 5 hold the value with the highest byte first: 00 00 30 39 reads as 0x3039,
        // which is 12345.
        const std::uint32_t value = frame.bytes[2] << 24 | frame.bytes[3] << 16 | frame.bytes[4] << 8 | frame.bytes[5];
        EXPECT_EQ(value, accessPassword.value);
        // The number of digits is checked apart, as the value alone would be the same for 12 and
        // 0012.
        EXPECT_EQ(frame.bytes[6], accessPassword.digitCount);
    }
    if (!s.captions.empty()) {
        EXPECT_EQ(rec.captions, s.captions);
    }
    if (!s.positions.empty()) {
        EXPECT_EQ(rec.positions, s.positions);
    }
}

// The row's name replaces the default index, so one scenario can be picked with a test filter and
// inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Operations, ExchangeScenario, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace taxi::test
