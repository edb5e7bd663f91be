/*
 * Writes each message to standard error or a given stream, flushing after every line.
 */
#include "flash/log/ConsoleLogger.h"

#include <iostream>

namespace flash {

ConsoleLogger::ConsoleLogger() : out_(std::cerr) {}

void ConsoleLogger::log(const std::string& text) { out_ << text << std::endl; }

}  // namespace flash
