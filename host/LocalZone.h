// The local time zone the conversions read dates in.
#ifndef HOST_LOCAL_ZONE_H
#define HOST_LOCAL_ZONE_H

// With TZ unset, the C library takes the local zone from /etc/localtime
// and checks that file again at every local time conversion: one more
// system call for each message converted. Naming the same file in TZ
// gives the same zone, read once for the whole run. A TZ that is set,
// empty included, is left as it is.
void ReadLocalZoneOnce();

#endif  // HOST_LOCAL_ZONE_H
