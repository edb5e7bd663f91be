#pragma once
// The applet types the editor knows ("FLASH", "JAVASCRIPT"): each with its tag configuration
// lines and the parameter definitions every effect of that type has.

#include <map>
#include <string>

#include "editor/model/kvvelumoparser.h"

// The built-in texts, keyed "applettype<i>", "applettypetagconfiguration<i>,<j>",
// "applettypepeq<i>,<j>".
std::map<std::string, std::string> appletTypeSource();

// The ordered table: types 0, 1, ... while "applettype<i>" exists; within a type the lines
// 0, 1, ... up to the first missing number.
kvapplettypetable appletTypesFrom(const std::map<std::string, std::string>& source);
