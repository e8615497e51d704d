.pragma library
// The C++ enums as the home views compare them (VPNStatus, MembershipState::Kind, NetworkState).

var Disconnected = 0
var Connecting = 1
var Connected = 2
var Disconnecting = 3
var ConnectionFailed = 4
var ConnectionTimeout = 5

var NotReported = 0
var MemberActive = 1
var NoMembership = 2

var NetworkDisconnected = 2

// Connected or being taken down: the warm background, the connected mascot, timer and speeds.
function activeLook(status) {
    return status === Connected || status === Disconnecting
}

// No connection and none being made: the amber connect button.
function restingLook(status) {
    return status === Disconnected || status === ConnectionFailed || status === ConnectionTimeout
}
