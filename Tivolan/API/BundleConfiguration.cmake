# The application bundle's configuration keys, written next to an executable as tivolan-bundle.json
# (read by BundleConfiguration). Values come from cache variables so that no secret lives in the
# repository: configure with -DTIVOLAN_API_BASE_URL=... -DTIVOLAN_APP_API_SECRET=...
set(TIVOLAN_BUILD_NUMBER "1" CACHE STRING "Build number of the app (CFBundleVersion), digits only")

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
  file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/tivolan-bundle.json" CONTENT
"{
  \"API_BASE_URL\": ${base_url},
  \"APP_API_SECRET\": ${secret},
  \"CFBundleShortVersionString\": ${short_version},
  \"CFBundleVersion\": ${build_number}
}
")
endfunction()
