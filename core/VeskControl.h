/* In-process control of one vesk-client instance, for host programs that embed the core. */
#ifndef VESK_CONTROL_H
#define VESK_CONTROL_H

#ifndef VESK_API
#define VESK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 0 started; -1 bad session id; -2 bad key; -3 bad server address or port; -4 listen failed;
 * -10 an instance is already running. Text arguments are copied. */
VESK_API int VeskStart(const char* sidHex, const char* keyHex, const char* socks5Addr, const char* serverAddr,
                       int allTunnel);
/* Closes the running instance's listener; open sessions run on until they end. */
VESK_API void VeskStop(void);
/* 0 applied; -2 not started; -3 no data; -4 the archive could not be read or parsed. */
VESK_API int VeskSetRules(const void* zipBytes, int zipLen);
/* Releases a block the core allocated, with the C allocator. */
VESK_API void VeskFree(void* p);

#ifdef __cplusplus
}
#endif

#endif
