# Runs the build's DNS-plane key choice in script mode with the settings given by -D.
include(${SOURCE_DIR}/cmake/VeskDnsKey.cmake)
vesk_dns_pubkey(key ${SOURCE_DIR}/tests/fixtures/keys/dns-plane-TEST-ONLY.pub.hex)
message(STATUS "dns key=${key}")
