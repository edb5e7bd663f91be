#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A small JSON reader for test assertions on the checker's output. Missing members and indexes
// give a shared null value, so chains like movie["tags"][3]["depth"] never throw.
class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    static Json parse(std::string_view text);  // throws std::runtime_error on malformed text

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool has(const std::string& key) const { return type_ == Type::Object && object_.count(key) != 0; }
    const Json& operator[](const std::string& key) const;
    const Json& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const Json& operator[](size_t i) const;
    const Json& operator[](int i) const { return i < 0 ? (*this)[size()] : (*this)[static_cast<size_t>(i)]; }
    size_t size() const { return type_ == Type::Array ? array_.size() : type_ == Type::Object ? object_.size() : 0; }

    const std::string& str() const { return string_; }  // empty unless a string
    double num() const { return number_; }
    long long integer() const { return static_cast<long long>(number_); }
    bool boolean() const { return bool_; }
    const std::vector<Json>& items() const { return array_; }
    const std::map<std::string, Json>& members() const { return object_; }

private:
    struct Reader;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> array_;
    std::map<std::string, Json> object_;
};
