// Parsers of the system tools' output, each a table of named rows.
#include "Platform/SystemProxy.h"
#include "Platform/desktop/DesktopUrlOpener.h"
#include "Platform/fake/FakeCommandRunner.h"
#include "Platform/linux/GnomeSystemProxy.h"
#include "Platform/linux/ProcNetPortListenerCheck.h"
#include "Platform/linux/ReleasableMappings.h"
#include "Platform/macos/LsofPortListenerCheck.h"
#include "Platform/macos/NettopTrafficCounters.h"
#include "Platform/macos/NetworkSetupProxy.h"
#include "Platform/macos/ScutilProxySettingsReader.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One row: the full text printed by the tool and the service names that must be left, in the order
// printed.
struct ServiceListCase {
  const char* name;
  QString output;
  QStringList expected;
};

class ServiceListTest : public testing::TestWithParam<ServiceListCase> {};

TEST_P(ServiceListTest, ParsesEnabledServices) {
  EXPECT_EQ(NetworkSetupProxy::parseServiceList(GetParam().output), GetParam().expected);
}

// The first line is dropped by position, so a service name standing there is lost as well. After
// that a line is skipped when it is blank, starts with an asterisk, or repeats the legend in
// whatever case. Trimming touches only the ends: the space inside Bob's Wi-Fi stays.
INSTANTIATE_TEST_SUITE_P(
    NetworkSetup, ServiceListTest,
    testing::Values(
        ServiceListCase{
            "disabled_service_skipped",
            "An asterisk (*) denotes that a network service is disabled.\nWi-Fi\n*Thunderbolt Bridge\nUSB LAN\n",
            {"Wi-Fi", "USB LAN"}},
        ServiceListCase{"header_only", "An asterisk (*) denotes that a network service is disabled.\n", {}},
        ServiceListCase{"first_line_ignored_whatever_it_says", "Wi-Fi\nEthernet", {"Ethernet"}},
        ServiceListCase{"spaces_and_tabs_trimmed", "header\n \tBob's Wi-Fi\t \n\n", {"Bob's Wi-Fi"}},
        ServiceListCase{"legend_later_skipped",
                        "header\nWi-Fi\nAN ASTERISK (*) DENOTES THAT A NETWORK SERVICE IS DISABLED",
                        {"Wi-Fi"}},
        ServiceListCase{"tool_error_is_empty_list", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// unread names the keys for which the output had no line. It keeps a value that was read as empty
// apart from one that was never seen.
struct SocksProxyCase {
  const char* name;
  QString output;
  bool enabled;
  QString server;
  QString port;
  ProxyKeys unread = {};
};

class SocksProxyTest : public testing::TestWithParam<SocksProxyCase> {};

TEST_P(SocksProxyTest, ParsesEnabledServerPort) {
  // The service name is handed in because the output of the tool does not contain it; the parser
  // only passes it through.
  const auto state = NetworkSetupProxy::parseSocksProxy(QStringLiteral("Wi-Fi"), GetParam().output);
  EXPECT_EQ(state, (ProxyServiceState{.service = "Wi-Fi",
                                      .enabled = GetParam().enabled,
                                      .server = GetParam().server,
                                      .port = GetParam().port,
                                      .unread = GetParam().unread}));
}

// An empty value after a label still counts as read, so off_no_server has nothing unread, whereas
// a missing Port line marks the port. Error text has none of the labels and leaves all keys
// unread, which tells a failed query from a proxy that is off. Yes and no are matched in either
// case, and a repeated label overwrites the earlier value.
INSTANTIATE_TEST_SUITE_P(
    NetworkSetup, SocksProxyTest,
    testing::Values(SocksProxyCase{"on",
                                   "Enabled: Yes\nServer: proxy.lan\nPort: 1081\nAuthenticated Proxy Enabled: 0\n",
                                   true, "proxy.lan", "1081"},
                    SocksProxyCase{"off_no_server", "Enabled: No\nServer: \nPort: 0\n", false, "", "0"},
                    SocksProxyCase{"error_text_gives_defaults_all_unread", "** Error: The parameters were not valid.\n",
                                   false, "", "", allProxyKeys},
                    SocksProxyCase{"last_label_wins", "Enabled: Yes\nEnabled: no\nServer: a\nServer: b\n", false, "b",
                                   "", ProxyKey::port},
                    SocksProxyCase{"indented_lines", "  Enabled: yes\n\tServer:  10.0.0.2 \n", true, "10.0.0.2", "",
                                   ProxyKey::port}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: the text printed by nettop and the sample to find in it, or nullopt when no line
// qualifies.
struct NettopCase {
  const char* name;
  QString output;
  std::optional<TrafficSample> expected;
};

class NettopTest : public testing::TestWithParam<NettopCase> {};

TEST_P(NettopTest, FindsTheCoreLine) {
  // The name is only a prefix, so a process called vesk-client-amd64.4321 matches too, with its
  // architecture and pid behind the prefix.
  EXPECT_EQ(NettopTrafficCounters::parse(GetParam().output, QStringLiteral("vesk-client")), GetParam().expected);
}

// A usable line has four fields split by spaces: time, process name with pid, bytes in, bytes out.
// A matching line with a field missing or a count that is not a whole number is passed over and
// the search goes on, so 1.5 or 3KB never turns into a wrong count. The first usable line is the
// answer and later ones are not added: 10 and 20 win over 30 and 40.
INSTANTIATE_TEST_SUITE_P(
    Nettop, NettopTest,
    testing::Values(
        NettopCase{"amd64_name_with_pid", "time vesk-client-amd64.4321 1024 2048\n", TrafficSample{1024, 2048}},
        NettopCase{"three_fields_skipped_then_full_line", "t vesk-client.1 5\nt vesk-client.1 7 9\n",
                   TrafficSample{7, 9}},
        NettopCase{"unit_or_decimal_skipped", "t vesk-client.1 1.5 2\nt vesk-client.1 3KB 4\n", std::nullopt},
        NettopCase{"first_sample_wins", "t vesk-client.1 10 20\nt other.2 1 1\nt vesk-client.1 30 40\n",
                   TrafficSample{10, 20}},
        NettopCase{"runs_of_spaces_are_one_separator", "t    vesk-client.9    11     22\n", TrafficSample{11, 22}},
        NettopCase{"tab_does_not_separate", "t\tvesk-client.1 1 2\n", std::nullopt},
        NettopCase{"other_process_only", "t Safari.12 100 200\n", std::nullopt},
        NettopCase{"error_text", "shell error: no such file", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A switch is on only when its value is exactly 1, so both 0 and the word yes leave it off. Keys
// that are no switches, such as HTTPPort, have no effect on the result.
TEST(ScutilProxySettings, ReadsSwitchesThatAreExactlyOne) {
  const auto settings = ScutilProxySettingsReader::parse(
      "<dictionary> {\n  HTTPEnable : 1\n  HTTPPort : 8080\n  HTTPSEnable : 0\n  ProxyAutoConfigEnable : 1\n"
      "  SOCKSEnable : yes\n}\n");
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, (SystemProxySettings{.httpEnabled = true, .autoConfigEnabled = true}));
  // Text that is no dictionary gives no settings at all, so a failed command cannot pass for a
  // machine without proxies.
  EXPECT_FALSE(ScutilProxySettingsReader::parse("shell error: timed out"));
}

TEST(ProcNetTable, FindsListenersOnlyInListenState) {
  // Addresses and ports are in hexadecimal: 0438 is 4 * 256 + 3 * 16 + 8 = 1080, and 0439 is 1081.
  // The st column holds the socket state, 0A for listening and 01 for an established connection.
  // Only the first row may therefore count as a listener.
  const QByteArray table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:0438 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
      "   1: 0100007F:0439 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 2 1\n";
  EXPECT_TRUE(ProcNetPortListenerCheck::tableHasListener(table, 1080));
  EXPECT_FALSE(ProcNetPortListenerCheck::tableHasListener(table, 1081)) << "established, not listening";
  EXPECT_FALSE(ProcNetPortListenerCheck::tableHasListener(table, 1082));
}

// With no table to read, the check cannot show that the port is free, so it answers that it is
// taken.
TEST(ProcNetTable, MissingTablesCountAsInUse) {
  ProcNetPortListenerCheck check(QStringLiteral("/nonexistent-proc-net"));
  EXPECT_TRUE(check.isPortInUse(1080));
}

// expected separates an empty string, which is a value, from nullopt, which means the output was
// no string at all.
struct GVariantCase {
  const char* name;
  QString output;
  std::optional<QString> expected;
};

class GVariantStringTest : public testing::TestWithParam<GVariantCase> {};

TEST_P(GVariantStringTest, ParsesPrintedString) {
  EXPECT_EQ(GnomeSystemProxy::parseStringValue(GetParam().output), GetParam().expected);
}

// The C++ compiler takes off one level of backslashes first: the unicode_escape row reaches the
// parser as a backslash followed by u00e9, between quotes. Either quote character may enclose the
// string, and the other one may then stand inside unescaped. A bare number, an error message or a
// quote that ends the string too early gives nullopt and not a partial text.
INSTANTIATE_TEST_SUITE_P(Gnome, GVariantStringTest,
                         testing::Values(GVariantCase{"single_quoted", "'manual'\n", QString("manual")},
                                         GVariantCase{"empty", "''\n", QString("")},
                                         GVariantCase{"double_quoted_with_apostrophe", "\"it's\"\n", QString("it's")},
                                         GVariantCase{"escaped_backslash_and_quote", "'a\\\\b\\'c'", QString("a\\b'c")},
                                         GVariantCase{"unicode_escape", "'\\u00e9'", QString::fromUtf8("é")},
                                         GVariantCase{"no_such_schema", "No such schema “org.gnome.system.proxy”",
                                                      std::nullopt},
                                         GVariantCase{"number_is_no_string", "1080", std::nullopt},
                                         GVariantCase{"unescaped_inner_quote", "'a'b'", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// stringLiteral writes what parseStringValue reads, so text must survive the way there and back.
// The second sample has both an apostrophe and a backslash, the characters that need care inside
// quotes, and the last one is empty.
TEST(GnomeStringLiteral, RoundTripsAwkwardText) {
  for (const QString& text : {QString("localhost"), QString("Bob's \\ box"), QString("")}) {
    EXPECT_EQ(GnomeSystemProxy::parseStringValue(GnomeSystemProxy::stringLiteral(text)), text);
  }
}

struct PortTextCase {
  const char* name;
  QString text;
  bool valid;
};

class PortTextTest : public testing::TestWithParam<PortTextCase> {};

TEST_P(PortTextTest, AcceptsOnlyDecimalPorts) { EXPECT_EQ(isValidPortText(GetParam().text), GetParam().valid); }

// The whole text has to be a decimal number from 0 to 65535. Zero is allowed; it is also what the
// tool prints for a proxy without a server in the off_no_server row. Text that merely begins with
// digits, such as 1080;rm, is refused entirely and not cut down to 1080.
INSTANTIATE_TEST_SUITE_P(Ports, PortTextTest,
                         testing::Values(PortTextCase{"zero", "0", true}, PortTextCase{"max", "65535", true},
                                         PortTextCase{"too_big", "65536", false}, PortTextCase{"empty", "", false},
                                         PortTextCase{"negative", "-1", false},
                                         PortTextCase{"command_text", "1080;rm", false},
                                         PortTextCase{"spaced", "10 80", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is a set, so a library mapped twice appears once. Left out are the heap, the mapping
// without a name, the deleted file, and lines that do not have the form of a mapping even if they
// contain a path. The path runs to the end of the line, which keeps the space in My Apps.
TEST(ProcMaps, FilesOfTheMappingsOnly) {
  const QByteArray maps =
      "55d000000000-55d000100000 rw-p 00000000 00:00 0      [heap]\n"
      "7f0ebaa00000-7f0ebb522000 r--p 00000000 08:01 1234   /usr/lib/libQt6WebEngineCore.so.6\n"
      "7f0ebb522000-7f0ec2dbd000 r-xp 00b22000 08:01 1234   /usr/lib/libQt6WebEngineCore.so.6\n"
      "7f3000000000-7f3000100000 r--p 00000000 00:00 0 \n"
      "7f4000000000-7f4000100000 r-xp 00000000 08:01 5 /tmp/gone.so (deleted)\n"
      "7f5000000000-7f5000100000 r-xp 00000000 08:01 5 /opt/My Apps/lib/libfoo.so\n"
      "not a mapping /usr/lib/libbar.so\n"
      "Rss: 4 kB\n";
  EXPECT_EQ(ReleasableMappings::filesIn(maps), QSet<QString>({QStringLiteral("/usr/lib/libQt6WebEngineCore.so.6"),
                                                              QStringLiteral("/opt/My Apps/lib/libfoo.so")}));
}

}  // namespace

namespace {

// The output is not parsed: lsof lists only sockets that match the query, so whatever it prints
// means a listener. Even the error text for port 1082 counts, and a failed check thus reports the
// port as taken.
TEST(LsofPortCheck, AnyStandardOutputMeansInUse) {
  FakeCommandRunner runner;
  runner.answer("lsof -iTCP:1080 -sTCP:LISTEN -nP", "COMMAND PID USER\nfoo 1 me  TCP *:1080 (LISTEN)\n");
  runner.answer("lsof -iTCP:1082 -sTCP:LISTEN -nP", "shell error: timed out");
  LsofPortListenerCheck check(runner);
  EXPECT_TRUE(check.isPortInUse(1080));
  // No answer is registered for this port, so the runner stands for an lsof that found nothing. It
  // is the second call, the one at index 1 in the check of outputs below.
  EXPECT_FALSE(check.isPortInUse(1081));
  EXPECT_TRUE(check.isPortInUse(1082));
  // lsof's warnings go to standard error and must not make a free port look taken.
  EXPECT_EQ(runner.outputs().value(1), CommandRunner::Output::standardOutputOnly);
}

TEST(NettopQuery, RunsTwoSamplesAndIgnoresStandardError) {
  FakeCommandRunner runner;
  // The fake matches the complete command line, so a change to the arguments in
  // NettopTrafficCounters has to be made here as well.
  runner.answer("nettop -P -x -l 2 -J bytes_in,bytes_out,proc_name", "time vesk-client-amd64.77 10 20\n");
  NettopTrafficCounters counters(runner);
  EXPECT_EQ(counters.query({.pid = 77, .processNamePrefix = "vesk-client", .listenPort = 1080}),
            (TrafficSample{10, 20}));
  EXPECT_EQ(runner.outputs().value(0), CommandRunner::Output::standardOutputOnly);
}

}  // namespace

// Web and mail links are accepted without running a command. For any other scheme the opener asks
// which desktop file handles it, and an empty answer means it cannot be opened.
TEST(DesktopUrlOpener, AsksXdgMimeForCustomSchemesOnly) {
  FakeCommandRunner runner;
  runner.answer(QStringLiteral("xdg-mime query default x-scheme-handler/weixin"), QStringLiteral("wechat.desktop\n"));
  DesktopUrlOpener opener(runner);
  EXPECT_TRUE(opener.canOpenURL(QUrl(QStringLiteral("https://example.com/"))));
  EXPECT_TRUE(opener.canOpenURL(QUrl(QStringLiteral("mailto:someone@example.com"))));
  EXPECT_TRUE(opener.canOpenURL(QUrl(QStringLiteral("weixin://dl/chat"))));
  EXPECT_FALSE(opener.canOpenURL(QUrl(QStringLiteral("tg://msg?text=x"))));  // nothing registered
  // Without a scheme there is no handler to ask for, so the answer is no and no command is run.
  EXPECT_FALSE(opener.canOpenURL(QUrl(QStringLiteral("no-scheme-here"))));
  // Comparing the whole list also proves what was not run: five URLs lead to just two commands, in
  // the order of the questions.
  EXPECT_EQ(runner.callKeys(), (QStringList{QStringLiteral("xdg-mime query default x-scheme-handler/weixin"),
                                            QStringLiteral("xdg-mime query default x-scheme-handler/tg")}));
}

namespace {

// Two mappings of one library as the kernel lists them, with the lines that matter here.
QByteArray smapsEntry(const char* header, const char* anonymousKb = "0") {
  // header is the complete first line of an entry, without its line break. The Anonymous line
  // counts the private pages that no longer come from the file, and 0 means that nothing was
  // written. The AnonHugePages line after it begins alike and must not be taken for it.
  return QByteArray(header) +
         "\nSize:               1024 kB\nRss:                 512 kB\nAnonymous:" + QByteArray(" ").repeated(10) +
         anonymousKb +
         " kB\nLazyFree:              0 kB\nAnonHugePages:         0 kB\n"
         "VmFlags: rd ex mr mw me sd \n";
}

// The file filter handed to fromSmaps. The slash in both patterns ties the match to the start of a
// file or directory name, so libQt6Quick or a name with the text in its middle does not pass.
bool webEngine(const QString& path) {
  return path.contains(QStringLiteral("/libQt6WebEngine")) || path.contains(QStringLiteral("/qtwebengine_"));
}

// One row: the smaps text and the address ranges that may be released, in the order in which the
// text lists them.
struct ReleasableCase {
  const char* name;
  QByteArray smaps;
  std::vector<ReleasableMappings::Range> expected;
};

class ReleasableMappingsTest : public testing::TestWithParam<ReleasableCase> {};

TEST_P(ReleasableMappingsTest, OnlyUnwrittenReadOnlyMappingsOfTheNamedFiles) {
  const auto ranges = ReleasableMappings::fromSmaps(GetParam().smaps, webEngine);
  // This has to be an ASSERT: with different sizes the loop below would index past the end of the
  // expected ranges.
  ASSERT_EQ(ranges.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(ranges[i].start, GetParam().expected[i].start) << i;
    EXPECT_EQ(ranges[i].end, GetParam().expected[i].end) << i;
  }
}

// A range is reported only if the mapping is read-only, its file passes the filter and is not
// deleted, and its Anonymous count is readable and 0. Doubt keeps a mapping: a missing or odd
// count, a bound that is not hexadecimal, or an end below its start. A line of unknown form closes
// the entry, so the Anonymous line after the garbage no longer counts for it, and reading resumes
// at the next header. Neighbours stay separate: the first row expects two ranges that meet at
// 0x7f0ebb522000.
INSTANTIATE_TEST_SUITE_P(
    ProcSmaps, ReleasableMappingsTest,
    testing::Values(
        ReleasableCase{"code_and_read_only_data",
                       smapsEntry("7f0ebaa00000-7f0ebb522000 r--p 00000000 08:01 1234   "
                                  "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2") +
                           smapsEntry("7f0ebb522000-7f0ec2dbd000 r-xp 00b22000 08:01 1234   "
                                      "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2"),
                       {{0x7f0ebaa00000, 0x7f0ebb522000}, {0x7f0ebb522000, 0x7f0ec2dbd000}}},
        ReleasableCase{"resource_pack",
                       smapsEntry("7f1000000000-7f1000400000 r--p 00000000 08:01 77 "
                                  "/usr/share/qt6/resources/qtwebengine_resources.pak"),
                       {{0x7f1000000000, 0x7f1000400000}}},
        ReleasableCase{"writable_data_kept",
                       smapsEntry("7f0ec3d0f000-7f0ec3d6f000 rw-p 0530f000 08:01 1234 "
                                  "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2"),
                       {}},
        ReleasableCase{"relocated_read_only_data_kept",
                       smapsEntry("7f0ec3829000-7f0ec3d0f000 r--p 04e29000 08:01 1234 "
                                  "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2",
                                  "4796"),
                       {}},
        ReleasableCase{"other_library_kept",
                       smapsEntry("7f2000000000-7f2000100000 r-xp 00000000 08:01 99 /usr/lib/libQt6Quick.so.6"),
                       {}},
        ReleasableCase{"anonymous_and_heap_kept",
                       smapsEntry("7f3000000000-7f3000100000 r--p 00000000 00:00 0 ") +
                           smapsEntry("55d000000000-55d000100000 rw-p 00000000 00:00 0      [heap]"),
                       {}},
        ReleasableCase{"deleted_file_kept",
                       smapsEntry("7f4000000000-7f4000100000 r-xp 00000000 08:01 5 "
                                  "/usr/lib/libQt6WebEngineCore.so.6 (deleted)"),
                       {}},
        ReleasableCase{"path_with_spaces",
                       smapsEntry("7f5000000000-7f5000100000 r-xp 00000000 08:01 5 "
                                  "/opt/My Apps/lib/libQt6WebEngineCore.so.6"),
                       {{0x7f5000000000, 0x7f5000100000}}},
        ReleasableCase{"no_anonymous_line_kept",
                       "7f6000000000-7f6000100000 r-xp 00000000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6\n"
                       "Rss:  4 kB\n",
                       {}},
        ReleasableCase{
            "unreadable_anonymous_count_kept",
            smapsEntry("7f6000000000-7f6000100000 r-xp 00000000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6", "lots"),
            {}},
        ReleasableCase{
            "odd_line_ends_a_mapping_unreleased",
            "7f7000000000-7f7000100000 r-xp 00000000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6\n"
            "garbage here\nAnonymous: 0 kB\n" +
                smapsEntry("7f7000100000-7f7000200000 r--p 00100000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6"),
            {{0x7f7000100000, 0x7f7000200000}}},
        ReleasableCase{
            "bad_bounds_skipped",
            smapsEntry("7f80000000-zz r-xp 00000000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6") +
                smapsEntry("7f9000000000-7f8000000000 r-xp 00000000 08:01 5 /usr/lib/libQt6WebEngineCore.so.6"),
            {}},
        ReleasableCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
