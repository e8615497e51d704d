# The DNS-plane public key compiled into vesk-client, from VESK_DNS_PUBKEY or, for test builds,
# the TEST-ONLY key file. A core with the test key trusts answers signed by anyone holding this
# repository and rejects the real nodes' answers, so a product build (Release, MinSizeRel, or a
# multi-config generator) must be given a key or opt in with VESK_DNS_USE_TEST_KEY.
function(vesk_dns_pubkey out test_key_file)
  if(NOT "${VESK_DNS_PUBKEY}" STREQUAL "")
    string(LENGTH "${VESK_DNS_PUBKEY}" _length)
    if(NOT "${VESK_DNS_PUBKEY}" MATCHES "^[0-9A-Fa-f]+$" OR NOT _length EQUAL 64)
      message(FATAL_ERROR "VESK_DNS_PUBKEY must be 64 hex characters (an Ed25519 public key)")
    endif()
    set(${out} "${VESK_DNS_PUBKEY}" PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_CONFIGURATION_TYPES OR CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    if(NOT VESK_DNS_USE_TEST_KEY)
      message(FATAL_ERROR "VESK_DNS_PUBKEY is not set for a product build. Pass the production DNS-plane key "
        "(-DVESK_DNS_PUBKEY=<64 hex>), or -DVESK_DNS_USE_TEST_KEY=ON for a build that only talks to the test node.")
    endif()
    message(WARNING "\n*** vesk-client is built with the TEST-ONLY DNS-plane key (VESK_DNS_USE_TEST_KEY=ON). Its "
      "private half is in the repository: this build must never ship. ***\n")
  else()
    message(STATUS "VESK_DNS_PUBKEY not set: using the TEST-ONLY DNS-plane key")
  endif()
  file(READ "${test_key_file}" _key)
  string(STRIP "${_key}" _key)
  set(${out} "${_key}" PARENT_SCOPE)
endfunction()
