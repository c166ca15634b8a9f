/*
 * Builds an image-only PDF in memory with qpdf and writes it through a stdio stream opened at
 * construction. The constructor opens the destination and starts an empty document; each addPage
 * adds a JPEG image stream, a content stream that stretches it over the page, and a page object;
 * finish serializes everything once and checks that every byte reached the file. State keeps the
 * path, the stream and the document together, so finish writes to the same stream the constructor
 * opened.
 */
#include "VideoCore/Platform/PDF/PDFImageDocumentWriter.h"

#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Support/NumberFormat.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCore {

namespace {

struct FileClose {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// A PDF real without exponent or trailing zeros, whatever the locale.
std::string pdfNumber(double value) {
    // When the text has a point, trailing zeros and a bare point are cut, so a fixed text 595.2000
    // becomes 595.2 and 612.0000 becomes 612.
    std::string text = formatFixed(value, 4);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value formats as -0, which is written as 0.
    return text == "-0" ? "0" : text;
}

} // namespace

struct PDFImageDocumentWriter::State {
    std::filesystem::path destination;
    File file;
    QPDF document;
};

PDFImageDocumentWriter::PDFImageDocumentWriter(const std::filesystem::path& destination)
    : state_(std::make_unique<State>()) {
    state_->destination = destination;
    // Through the descriptor the file was created with, when it is a temporary file of ours.
    int fd = openFileForWriting(destination);
    // On success fdopen takes over the descriptor; only on failure is it closed here, and errno is
    // saved first because close may change it.
    state_->file.reset(::fdopen(fd, "wb"));
    if (!state_->file) {
        int code = errno;
        ::close(fd);
        throw errnoError(code);
    }
    state_->document.emptyPDF();
}

PDFImageDocumentWriter::~PDFImageDocumentWriter() = default;

void PDFImageDocumentWriter::addPage(JPEGData jpeg, int pixelWidth, int pixelHeight, double pageWidth,
                                     double pageHeight) {
    QPDF& document = state_->document;
    // Shared, so the data provider below keeps the JPEG bytes alive until qpdf writes the stream
    // during finish.
    auto bytes = std::make_shared<JPEGData>(std::move(jpeg));

    QPDFObjectHandle image = document.newStream();
    // The bytes go out unchanged; the /DCTDecode filter tells readers they are JPEG, and the null
    // decode parameters add none.
    image.replaceStreamData([bytes](Pipeline* pipeline) {
        pipeline->write(bytes->data(), bytes->size());
        pipeline->finish();
    },
                            QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    QPDFObjectHandle imageDictionary = image.getDict();
    imageDictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    imageDictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    imageDictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(pixelWidth));
    imageDictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(pixelHeight));
    imageDictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    imageDictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

    const std::string width = pdfNumber(pageWidth);
    const std::string height = pdfNumber(pageHeight);
    // Maps the image's unit square over the whole page; the same texts are used for the MediaBox
    // so both sizes agree exactly.
    QPDFObjectHandle content = document.newStream("q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q");

    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                     QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                     QPDFObjectHandle::newReal(width), QPDFObjectHandle::newReal(height)}));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", content);
    // The page dictionary is made indirect before it is added; false appends it after the pages
    // already there.
    QPDFPageDocumentHelper(document).addPage(QPDFPageObjectHelper(document.makeIndirectObject(page)), false);
}

void PDFImageDocumentWriter::finish() {
    std::FILE* file = state_->file.get();
    // Once a finish has reached the close, the stream is released, so any later call fails here
    // with EBADF.
    if (!file) throw errnoError(EBADF);
    try {
        QPDFWriter writer(state_->document);
        // Writes into the stream already open; the path only names it in qpdf's messages, and
        // false leaves closing it to this code.
        writer.setOutputFile(state_->destination.c_str(), file, false);
        // Packs objects into object streams, which needs PDF 1.5 or later.
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    } catch (const std::exception& error) {
        // qpdf reports failures by exception; they come out as PlatformError with qpdf's text and
        // code 0.
        throw PlatformError(error.what(), "qpdf", 0);
    }
    // errno can be 0 when only the stream's error flag is set, and EIO is reported then.
    if (std::fflush(file) != 0 || std::ferror(file)) throw errnoError(errno ? errno : EIO);
    // The stream position after the flush, compared below with the file's size on disk.
    long written = std::ftell(file);
    struct stat info {};
    // Taken before the close, after which the descriptor is gone.
    if (::fstat(::fileno(file), &info) != 0) throw errnoError(errno);
    // A close can be the first to report a failed write (network file systems).
    if (std::fclose(state_->file.release()) != 0) throw errnoError(errno);
    // A size on disk other than the position reached means bytes were lost, reported as EIO.
    if (written < 0 || info.st_size != written) throw errnoError(EIO);
}

} // namespace VideoCore
