/*
 * Runs the disc check once and turns its result into output, error text and exit status. CheckDisc
 * comes first; the target decision and the preview build on its DiscReport, and all of it is
 * gathered in a ReportInput that either report form reads at the end.
 */
#include "launcher/authoring/check/report/check_run.h"

#include "launcher/authoring/check/report/report_output.h"
#include "launcher/authoring/picture/preview.h"

CheckRun RunCheck(const CheckRequest& request, const DiscSetting& setting, const std::string& where,
                  TargetServices* target, const PreviewWriter& writer, OutcomeWriter json) {
    CheckRun result;
    result.disc = CheckDisc(setting);
    const DiscReport& disc = result.disc;
    ReportInput input{request.folder, where, disc, nullptr, {}, &setting.codePage, setting.reading};
    input.strict = request.strict;
    input.place = request.place;

    // Declared outside the if because input.target points to it until the report is made.
    TargetDecision decision;
    if (target) {
        decision = DecideOnTarget(setting, disc, *target);
        input.target = &decision;
    }

    if (!request.preview.empty()) {
        PreviewResult& preview = input.preview;
        preview.asked = true;
        preview.file = request.preview;
        SplashImage image;
        // The check's own verdict is asked first, so a picture it could not load is not opened
        // again.
        if (!disc.picture.loaded || !image.Load(setting.files, disc.params.splashFile)) {
            preview.why = "the picture does not load";
        } else {
            const DibDecode decoded = DecodeSplash(image);
            if (!decoded.decoded) {
                preview.why = decoded.why;
            } else {
                const Raster shown = ComposePreview(decoded.raster, disc.picture.visibleWidth,
                                                    disc.picture.visibleHeight, Regions(disc.params));
                preview.written = writer(request.preview, shown, preview.why);
            }
        }
    }

    // A failed preview is told in errors and in the report but does not change the status.
    if (input.preview.asked && !input.preview.written) {
        result.errors = "tapcheck: no preview written: " + input.preview.why + "\n";
    }
    // The json writer is called only for a JSON report.
    result.output = request.json ? json(OutcomeOf(input)) : ReportText(input);
    result.status = disc.Refused() || StrictlyRefused(disc, request.strict) ? exitRefused : exitDone;
    return result;
}
