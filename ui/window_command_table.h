// The window program's side of each meter command, one row each beside the line's table
// (link/meter_command_table.h): the main window's button and its caption, whether the button
// needs a chosen port, and the caption of the new-password prompt of a command whose exchange
// carries one. The button's place is its row's (forms/main_window_controls.h); what is asked
// follows from what the exchange carries.
#pragma once

#include <cstddef>

#include "forms/main_window_controls.h"
#include "forms/prompt_rules.h"
#include "link/meter_command_table.h"

namespace taxi {

struct WindowCommandRow {
    MeterCommand command;
    MainWindowControl button;
    const char* caption;
    bool needsPort = true;  // its button is enabled only while a port is chosen
    const char* newPasswordPrompt = nullptr;
};

// clang-format off
inline constexpr WindowCommandRow WINDOW_COMMANDS[] = {
    {.command = MeterCommand::READ, .button = MainWindowControl::READ, .caption = "Из таксометра"},
    {.command = MeterCommand::WRITE, .button = MainWindowControl::WRITE, .caption = "В таксометр"},
    {.command = MeterCommand::DATE_TIME, .button = MainWindowControl::DATE_TIME, .caption = "Дата и время"},
    {.command = MeterCommand::TAXIMETER_PASSWORD, .button = MainWindowControl::TAXIMETER_PASSWORD,
     .caption = "Пароль такс.", .newPasswordPrompt = NEW_TAXIMETER_PASSWORD_CAPTION},
    {.command = MeterCommand::SHIFT_PASSWORD, .button = MainWindowControl::SHIFT_PASSWORD,
     .caption = "Пароль СО", .newPasswordPrompt = NEW_SHIFT_PASSWORD_CAPTION},
    {.command = MeterCommand::ADMIN_PASSWORD, .button = MainWindowControl::ADMIN_PASSWORD,
     .caption = "Пароль админ.", .newPasswordPrompt = NEW_ADMIN_PASSWORD_CAPTION},
    // The link test's button stays enabled: without a port it goes straight to the port dialog.
    {.command = MeterCommand::LINK_TEST, .button = MainWindowControl::LINK_TEST, .caption = "ТЕСТ", .needsPort = false},
};
// clang-format on

// Whether every button is a command's own and stands in a row of the main window, and every
// command that carries a new password has the caption of its prompt.
constexpr bool windowCommandsComplete()
{
    for (const WindowCommandRow& row : WINDOW_COMMANDS) {
        if (!buttonPlace(row.button)) return false;
        for (const WindowCommandRow& other : WINDOW_COMMANDS)
            if (other.button == row.button && other.command != row.command) return false;
        const bool asksNewPassword = meterCommand(row.command).carries == Carried::NEW_PASSWORD;
        if (asksNewPassword != (row.newPasswordPrompt != nullptr)) return false;
    }
    return true;
}
static_assert(oneRowForEachCommand(WINDOW_COMMANDS),
              "WINDOW_COMMANDS needs one row for each MeterCommand, in its order");
static_assert(windowCommandsComplete(),
              "a meter command's button is another's or stands in no row of the main window, or its "
              "new-password prompt is missing");

constexpr const WindowCommandRow& windowCommand(MeterCommand command)
{
    return WINDOW_COMMANDS[static_cast<std::size_t>(command)];
}

// The command behind a main-window button; nullptr for the window's other controls.
constexpr const WindowCommandRow* windowCommandOfButton(MainWindowControl control)
{
    for (const WindowCommandRow& row : WINDOW_COMMANDS)
        if (row.button == control) return &row;
    return nullptr;
}

}  // namespace taxi
