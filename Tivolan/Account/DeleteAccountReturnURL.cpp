/*
 * Recognises the deletion return link by exact comparison, so "/delete/result/" with a trailing
 * slash does not match.
 */
#include "Account/DeleteAccountReturnURL.h"

bool DeleteAccountReturnURL::matches(const QUrl& url) {
  return url.scheme() == u"zelvo" && url.host() == u"account" && url.path() == u"/delete/result";
}
