/*
 * Joins the sub-commands of the probe through one shape: a function takes the words after its
 * command word and returns the process's exit status. The usage text stands beside the
 * declarations because the commands print it themselves when their words do not fit. Each command
 * reads its own options, so a changed option has to be changed both in that command's reader and
 * in the text here.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One sub-command of tandry-probe: its arguments after the command word; the exit status.
using Arguments = std::vector<std::string>;

int formatDateCommand(const Arguments& arguments);
int queryCommand(const Arguments& arguments);
// Has no usage error: with no words, one word or many it prints headers and returns 0.
int headersCommand(const Arguments& arguments);
// A file that cannot be opened gives 1 here but 2 from decodeCommand, so a script cannot read one
// meaning into a status across commands.
int configCommand(const Arguments& arguments);
int decodeCommand(const Arguments& arguments);
int callCommand(const Arguments& arguments);
// Reads one line from standard input after its words are accepted; an empty line or no line gives
// 2 before a client is made.
int signInCommand(const Arguments& arguments);
// Blocks for the whole of the given time, then until the channel is left and the socket
// disconnected.
int realtimeCommand(const Arguments& arguments);
int analyticsCommand(const Arguments& arguments);

// The commands pass usage.data() to fputs, which needs a terminating zero. That holds because the
// view covers a whole string literal; a view of part of a longer text would print past its end.
inline constexpr std::string_view usage =
    "usage: tandry-probe COMMAND ...\n"
    "  format-date SECONDS...        the wire text of instants (seconds since 1970)\n"
    "  query [--path P] NAME=JSON... the request target of a call with these query values\n"
    "  headers [LANGUAGE...]         the common request headers (the system's languages when none;\n"
    "                                --no-languages for an empty list)\n"
    "  config FILE [--consent JSON]  the configuration a client document makes, or why none\n"
    "  decode RECORD FILE            the auth record a JSON file holds, written again, or why not\n"
    "  call DOCUMENT METHOD PATH [--session ACCESS REFRESH] [--ca FILE]\n"
    "                                a client from the client document sends one call with the\n"
    "                                user's token (signed in with the tokens given) and prints the\n"
    "                                answer's status and body\n"
    "  signin DOCUMENT EMAIL [--sign-up] [--ca FILE]\n"
    "                                a client from the client document signs up (with --sign-up),\n"
    "                                signs in with the e-mail address and the password read from\n"
    "                                standard input, shows the sign-in state, signs out and shows\n"
    "                                it again\n"
    "  realtime DOCUMENT NAME [--ca FILE] [--for SECONDS] [--event EVENT]...\n"
    "                                a client from the client document joins the channel and prints\n"
    "                                the socket's states, its joins, the broadcasts of the events\n"
    "                                named, its shared state, refusals and failures for SECONDS (10),\n"
    "                                then leaves and disconnects\n"
    "  analytics DOCUMENT [--ca FILE] [--consent JSON] [--capture N] [--every MS] [--flush]\n"
    "                                a client with those consent options captures N events\n"
    "                                \"probe.event\" {\"i\": I}, MS milliseconds apart, printing\n"
    "                                \"captured I\" as each returns; --flush then uploads what is\n"
    "                                queued and waits until every request is answered or failed\n";
