#pragma once

#include "UpsState.h"

#include <string>

namespace upssim {

// The three Q1 protocol replies, built from fixed-width field tables so that
// every reply has its exact length whatever the values are: values that do
// not fit their field are clamped to what the field can show.
//   status "(MMM.M NNN.N PPP.P QQQ RR.R S.SS TT.T b7..b0\r"  47 characters
//   rating "#MMM.M QQQ SS.SS RR.R\r"                         22 characters
//   info   "#company(15) model(10) version(10)\r"            39 characters
// The battery field is S.SS below 10 V (one cell) and SS.S from 10 V on.
std::string statusReply(const UpsState& state);
std::string ratingReply(const UpsState& state);
std::string infoReply(const UpsState& state);

// Junk of the given length for the "garbage" fault: never begins with "(" or
// "#", ends with CR when the reply it replaces did.
std::string garbageLike(const std::string& reply, unsigned seed);

} // namespace upssim
