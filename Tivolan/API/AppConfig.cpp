/*
 * Settles each value at the call; an override wins even where its own field is empty.
 */
#include "API/AppConfig.h"

QString AppConfig::baseURL() const {
  if (environment) return environment->baseURL;
  return bundle.stringValue("API_BASE_URL").value_or(QString());
}

QString AppConfig::apiSecret() const {
  if (environment) return environment->apiSecret;
  return bundle.stringValue("APP_API_SECRET").value_or(QString());
}
