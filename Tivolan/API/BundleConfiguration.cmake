# The application bundle's configuration keys, written next to an executable as tivolan-bundle.json
# (read by BundleConfiguration). Values come from cache variables so that no secret lives in the
# repository: configure with -DTIVOLAN_API_BASE_URL=... -DTIVOLAN_APP_API_SECRET=...
set(TIVOLAN_BUILD_NUMBER "1" CACHE STRING "Build number of the app (CFBundleVersion), digits only")
# Sign-in with Google and Apple; empty values leave that sign-in unconfigured (it then reports so).
set(TIVOLAN_GOOGLE_OAUTH_CLIENT_ID "" CACHE STRING "GoogleOAuthClientID: the installed-app OAuth client id")
set(TIVOLAN_GOOGLE_OAUTH_REDIRECT_URI "" CACHE STRING "GoogleOAuthRedirectURI: <reversed client id>:/oauth2redirect")
set(TIVOLAN_APPLE_SERVICE_ID "" CACHE STRING "AppleServiceID: the Services ID")
set(TIVOLAN_APPLE_REDIRECT_URI "" CACHE STRING "AppleRedirectURI: the service's https relay page")
set(TIVOLAN_APPLE_AUTHORIZE_URL "https://appleid.apple.com/auth/authorize" CACHE STRING "AppleAuthorizeURL")

function(_tivolan_json_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(tivolan_bundle_configuration target)
  _tivolan_json_string(base_url "${TIVOLAN_API_BASE_URL}")
  _tivolan_json_string(secret "${TIVOLAN_APP_API_SECRET}")
  _tivolan_json_string(short_version "${PROJECT_VERSION}")
  _tivolan_json_string(build_number "${TIVOLAN_BUILD_NUMBER}")
  _tivolan_json_string(google_client_id "${TIVOLAN_GOOGLE_OAUTH_CLIENT_ID}")
  _tivolan_json_string(google_redirect "${TIVOLAN_GOOGLE_OAUTH_REDIRECT_URI}")
  _tivolan_json_string(apple_service_id "${TIVOLAN_APPLE_SERVICE_ID}")
  _tivolan_json_string(apple_redirect "${TIVOLAN_APPLE_REDIRECT_URI}")
  _tivolan_json_string(apple_authorize "${TIVOLAN_APPLE_AUTHORIZE_URL}")
  # The URL schemes the app registers: its own, and Google's reversed client id when there is one.
  set(url_schemes "\"zelvo\"")
  if(NOT TIVOLAN_GOOGLE_OAUTH_CLIENT_ID STREQUAL "")
    string(REPLACE ".apps.googleusercontent.com" "" _google_id "${TIVOLAN_GOOGLE_OAUTH_CLIENT_ID}")
    _tivolan_json_string(google_scheme "com.googleusercontent.apps.${_google_id}")
    string(APPEND url_schemes ", ${google_scheme}")
  endif()
  file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/tivolan-bundle.json" CONTENT
"{
  \"API_BASE_URL\": ${base_url},
  \"APP_API_SECRET\": ${secret},
  \"CFBundleShortVersionString\": ${short_version},
  \"CFBundleVersion\": ${build_number},
  \"GoogleOAuthClientID\": ${google_client_id},
  \"GoogleOAuthRedirectURI\": ${google_redirect},
  \"AppleServiceID\": ${apple_service_id},
  \"AppleRedirectURI\": ${apple_redirect},
  \"AppleAuthorizeURL\": ${apple_authorize},
  \"CFBundleURLTypes\": [{\"CFBundleURLSchemes\": [${url_schemes}]}]
}
")
endfunction()
