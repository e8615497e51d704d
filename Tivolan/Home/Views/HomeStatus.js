.pragma library
// The membership and network states as the home views compare them (MembershipState::Kind and
// NetworkState, which QML does not know by name). The connection status is VPNStatus by name.

var NotReported = 0
var MemberActive = 1
var NoMembership = 2

var NetworkDisconnected = 2
