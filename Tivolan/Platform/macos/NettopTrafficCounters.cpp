/*
 * Runs nettop for each query and turns its text into one traffic sample. The output goes whole to
 * a static parser that keeps nothing between calls, so a process that is not listed, or whose
 * counts cannot be read, gives an empty result rather than zeros.
 */
#include "Platform/macos/NettopTrafficCounters.h"

#include "Platform/CommandRunner.h"

namespace {

std::optional<std::uint64_t> parseCount(const QString& field) {
  if (field.isEmpty()) return std::nullopt;
  // toULongLong on its own would also take a sign or surrounding blanks; after this check it can
  // fail only on overflow.
  for (QChar c : field) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qulonglong value = field.toULongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TrafficSample> NettopTrafficCounters::parse(const QString& output, const QString& processNamePrefix) {
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // With the prefix "core", the line "12:00:01 core.42 100 250" gives up 100 and down 250.
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 4 || !fields[1].startsWith(processNamePrefix)) continue;
    const auto in = parseCount(fields[2]);
    const auto out = parseCount(fields[3]);
    if (!in || !out) continue;
    return TrafficSample{.up = *in, .down = *out};
  }
  return std::nullopt;
}

std::optional<TrafficSample> NettopTrafficCounters::query(const TrafficTarget& target) {
  const QString output =
      m_runner.run(QStringLiteral("nettop"),
                   {QStringLiteral("-P"), QStringLiteral("-x"), QStringLiteral("-l"), QStringLiteral("2"),
                    QStringLiteral("-J"), QStringLiteral("bytes_in,bytes_out,proc_name")},
                   CommandRunner::Output::standardOutputOnly);
  return parse(output, target.processNamePrefix);
}
