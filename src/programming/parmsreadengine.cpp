/*
 * Runs the modem read as two steps, image and listing, that share one line count and one resend
 * count. Starting either step resets both, so the steps cannot overlap. Reply lines are fed in
 * from outside, and progress and completion go back through the owner's callbacks, which may start
 * the next step before they return.
 */
#include "programming/parmsreadengine.h"

#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "programming/modemreading.h"

namespace zelt {

ParmsReadEngine::ParmsReadEngine(EepromImage& image, ParmsReadOwner& owner) : image_(image), owner_(owner) {}

void ParmsReadEngine::StepStarted(int32_t total)
{
    owner_.ReadProgress(0, total);
    StepTestNumber(false);
    lineCount_ = 0;
    retries_ = 0;
}

// --- the image ---

void ParmsReadEngine::StartImageRead()
{
    StepStarted(kImageLines);
    image_.fill(0);
    SendMemReadCommand(0, kEepromImageSize);
    owner_.RestartReadTimeOut();
}

bool ParmsReadEngine::ImageLine(std::string_view line)
{
    if (!StoreImageReplyLine(line, image_)) return false;
    // A stored line proves the modem is answering, so the resend limit applies to consecutive
    // silences, not to the whole image.
    retries_ = 0;
    owner_.RestartReadTimeOut();
    CountImageLine();
    return true;
}

void ParmsReadEngine::CountImageLine()
{
    ++lineCount_;
    owner_.ReadProgress(lineCount_, kImageLines);
    // The owner may start the listing from here: nothing follows.
    if (lineCount_ >= kImageLines) owner_.ImageRead();
}

// --- the listing ---

void ParmsReadEngine::StartListing()
{
    StepStarted(kListedParameters);
    unknownNames_.clear();
    listedNames_.clear();
    lineHeard_ = false;
    SendGetAllCommand();
    owner_.RestartReadTimeOut();
}

void ParmsReadEngine::ListingLine(const std::string& line)
{
    // Set even for a line that stores no parameter.
    if (!line.empty() && !IsReplyLine(line)) lineHeard_ = true;
    if (StoreListedParameter(line, unknownNames_, &listedNames_)) {
        ++lineCount_;
        owner_.ReadProgress(lineCount_, kListedParameters);
    }
    // The last parameter of the listing is stored before it ends it.
    if (line.find("USE_AUTODEV") != std::string::npos) {
        // Ends the listing however few names were counted, since the count only feeds the
        // progress.
        owner_.ListingRead();
        return;
    }
    owner_.RestartReadTimeOut();
}

void ParmsReadEngine::ReportUnknownNames() const
{
    if (!unknownNames_.empty())
        ShowMessage("Unknown Parameters were Found!\r\n" + unknownNames_, MessageIcon::Information,
                    MessageButtons::Ok, "Unknown Parameters");
}

// --- resends ---

bool ParmsReadEngine::ResendsLeft() const { return retries_ < kMaxResends; }

bool ParmsReadEngine::Resend(const std::function<void()>& send)
{
    if (!ResendsLeft()) return false;
    ++retries_;
    send();
    owner_.RestartReadTimeOut();
    StepTestNumber(true);
    return true;
}

bool ParmsReadEngine::ResendImageRead()
{
    return Resend([] { SendMemReadCommand(0, kEepromImageSize); });
}

bool ParmsReadEngine::ResendListing()
{
    // Checked first because StartListing discards the names gathered so far.
    if (!ResendsLeft()) return false;
    const int16_t previous = retries_;
    StartListing();
    // StartListing has zeroed the count, so it is put back one higher: after one resend, 1 becomes
    // 2. Without this the resends would never run out.
    retries_ = static_cast<int16_t>(previous + 1);
    StepTestNumber(true);
    return true;
}

} // namespace zelt
