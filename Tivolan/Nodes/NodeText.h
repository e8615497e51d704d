#pragma once

#include <QString>

#include <cstdint>

// Localized texts of the node views, looked up by key in the installed translation of the current
// app language; a key without a translation comes back as the key itself.
namespace NodeText {

QString text(const char* key);
// A format that takes one integer, written with "%1" (or "%lld" as in older tables).
QString format(const char* key, std::int64_t value);
// A latency number as the slots show it: the "%lld ms" text, or "<n> ms" without a translation.
QString milliseconds(std::int64_t value);

}  // namespace NodeText
