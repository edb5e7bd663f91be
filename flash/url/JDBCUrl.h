#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/url/QEUrl.h"
#include "flash/util/NamedRegistry.h"

namespace flash {

// A database query, "fgjdbc:///?driver=..&url=..&query=..[&userid=..&password=..]", whose
// result is read as comma-separated text. No database driver ships with the program; a host
// may register one under its driver name.
class JDBCUrl : public QEUrl {
public:
    using Row = std::vector<std::optional<std::string>>;
    using Table = std::vector<Row>;

    class DatabaseDriver {
    public:
        virtual ~DatabaseDriver() = default;
        // Credentials are given only when the data source names a user id.
        virtual Table query(const std::string& url, const std::optional<std::string>& userid,
                            const std::optional<std::string>& password, const std::string& query) = 0;
    };

    static NamedRegistry<DatabaseDriver>& drivers();

    // Raises QEException "invalUrl" (with the text, password hidden) unless driver, url and query
    // are given.
    explicit JDBCUrl(std::string_view text);

    // The query's rows; IOException "driver not found" or with the database's message.
    Table getData();
    // Each row's cells in double quotes (an absent cell as ""), joined by ",", each row ending LF.
    static std::string toText(const Table& table);

    std::optional<std::string> getParameter(std::string_view name) override;
    // url + "@" + userid + "/" + query, a password inside the url hidden.
    std::string getName() override;
    std::unique_ptr<std::istream> getInputStream() override;

private:
    Parameters parms_;
    std::string driver_, url_, query_;
    std::optional<std::string> userid_, password_;
};

}  // namespace flash
