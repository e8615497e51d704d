#pragma once

#include "API/AppLanguage.h"

#include <QString>

// The service's web pages in the app's language: links to the service's own web host get a "lang"
// query item; anything else passes through unchanged.
namespace WebLocalizedURL {

// The rewritten link, or `link` itself whenever it may not or cannot be rewritten.
QString localized(const QString& link, AppLanguage lang);

// The service's web pages under the build's web site (TIVOLAN_WEBSITE_BASE_URL).
QString homePage();
QString helpPage();
QString termsPage();
QString privacyPage();

}  // namespace WebLocalizedURL
