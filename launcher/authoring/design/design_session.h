#pragma once
// One description on the design page: read from its file, its picture
// converted as the disc gets it, the kit's own check run on the disc it
// would make with the page's regions, and those regions saved back into the
// file with nothing else of it changed (host builds only).

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "launcher/authoring/design/design_values.h"
#include "launcher/authoring/disc/disc_description.h"
#include "launcher/authoring/picture/picture_convert.h"

struct DesignAnswer {
    int status = 200;  // 400 a bad request, 409 the file changed or does not read, 500 not written
    nlohmann::json body;
};

class DesignSession {
public:
    // `programFolders`: where this build's Windows programs may be, as for
    // tapdisc build.
    DesignSession(std::string file, std::vector<std::string> programFolders);

    // The file read afresh, the page's values forgotten.
    DesignAnswer Reload();
    // The state for the page's values as they stand.
    DesignAnswer State();
    // The page's values, checked; none of them written.
    DesignAnswer Check(const DesignValues& values);
    // The values written into the file, if it is as it was read.
    DesignAnswer Save(const DesignValues& values);
    // The converted picture (the launcher's BMP); empty when there is none.
    std::vector<unsigned char> Picture();

private:
    void Read();
    void Convert();
    nlohmann::json Describe();

    std::mutex lock;
    const std::string file;
    const std::vector<std::string> programFolders;
    std::string text;  // the file as read
    bool readable = false;
    std::vector<std::string> readErrors;
    DiscDescription description;  // as read
    DesignValues values;          // the page's
    // The picture as read, and converted at the size it was converted for.
    std::vector<unsigned char> source;
    std::string sourceError;
    std::vector<unsigned char> bmp;
    std::string bmpError;
    PictureConversion conversion;
    PictureSize convertedFor;
    bool converted = false;
    int pictureVersion = 0;
};
