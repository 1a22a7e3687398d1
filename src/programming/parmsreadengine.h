// The read that both parameter windows (the read/write window and the
// current-parameters reader) make of the modem on the primary port: the
// 384-byte EEPROM image from "MEMREAD 000 180", sixteen "REPLY MEMREAD" or
// "REPLY EEREAD" lines of 24 bytes, and the named parameters from "GET *",
// listed until the line that holds USE_AUTODEV.
//
// The engine sends the commands, stores and counts the lines, keeps the
// resend count of its two steps and tells its owner of progress and of each
// completed step. The owner keeps its own state word and response timer and
// decides what a time-out does and what follows each step.
#pragma once

#include "model/eepromimage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// What the engine tells the window that drives it.
class ParmsReadOwner {
public:
    // `count` lines (image) or known parameters (listing) of `total`; 0 when
    // a step starts.
    virtual void ReadProgress(int32_t count, int32_t total) = 0;
    // The response time-out counts anew from now.
    virtual void RestartReadTimeOut() = 0;
    // The sixteenth image line has been counted (and so has every one after
    // it while the owner stays in the image step).
    virtual void ImageRead() = 0;
    // The line with USE_AUTODEV has been stored: the listing is complete. The
    // response time-out has not been touched.
    virtual void ListingRead() = 0;

protected:
    ~ParmsReadOwner() = default;
};

class ParmsReadEngine {
public:
    // The image comes in this many reply lines.
    static constexpr int32_t kImageLines = 16;
    // The progress of the listing counts against this many names.
    static constexpr int32_t kListedParameters = 94;

    // `image` is the owner's: the read fills it.
    ParmsReadEngine(EepromImage& image, ParmsReadOwner& owner);
    ParmsReadEngine(const ParmsReadEngine&) = delete;
    ParmsReadEngine& operator=(const ParmsReadEngine&) = delete;

    // --- the image ---
    // Clears the image and the count, blanks the test number and sends
    // MEMREAD 000 180.
    void StartImageRead();
    // Stores a reply line's bytes (those inside the image), clears the resend
    // count, restarts the time-out and counts the line. False, with nothing
    // done, for a line that is no image reply.
    bool ImageLine(std::string_view line);
    // Counts a line that stored nothing as one of the sixteen.
    void CountImageLine();

    // --- the listing ---
    // Clears the count and the names, blanks the test number and sends "GET *".
    void StartListing();
    // Stores the line when it names a parameter (a known one is counted); then
    // either the listing is complete or the time-out restarts.
    void ListingLine(const std::string& line);
    // Shows the names the table did not know, if any.
    void ReportUnknownNames() const;

    // --- resends ---
    bool ResendsLeft() const;
    // Sends the step's command again by `send`, counts the resend, restarts
    // the time-out and steps the test number; false, with nothing sent, once
    // the step has had its resends.
    bool Resend(const std::function<void()>& send);
    bool ResendImageRead();
    // The listing from its start again; the resend count goes on.
    bool ResendListing();

    // Lines counted in the image step, or known parameters in the listing.
    int32_t LineCount() const { return lineCount_; }
    int16_t Retries() const { return retries_; }
    // A line of the listing (not empty, not a late reply) has come.
    bool LineHeard() const { return lineHeard_; }
    // The listed names the table did not know, each followed by a blank.
    const std::string& UnknownNames() const { return unknownNames_; }
    // The listed names the table knows, in the order they came.
    const std::vector<std::string>& ListedNames() const { return listedNames_; }

private:
    void StepStarted(int32_t total);

    EepromImage& image_;
    ParmsReadOwner& owner_;
    int32_t lineCount_ = 0;
    int16_t retries_ = 0;
    bool lineHeard_ = false;
    std::string unknownNames_;
    std::vector<std::string> listedNames_;
};

} // namespace zelt
