#pragma once

#include <QUrl>

// The address through which the service's account-deletion page returns to the app.
namespace DeleteAccountReturnURL {

inline constexpr auto address = "zelvo://account/delete/result";

// Scheme "zelvo", host "account", path "/delete/result"; query and fragment are not looked at.
bool matches(const QUrl& url);

}  // namespace DeleteAccountReturnURL
