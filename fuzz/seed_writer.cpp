// Writes the seed inputs of the frame, message and client answer fuzzers: one encoded
// message of every type (with every cell type, nulls and a coded listing),
// and framed streams of them. Run once when the protocol changes:
//   build-fuzz/bin/fuzz_seed_writer fuzz/corpus
// The files are kept in the repository.

#include "wire/frame.h"
#include "wire/messages.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace velmora::wire;

namespace {

// The seed's folder is created first, so a fresh corpus root works. Binary mode keeps every
// payload byte exactly as encoded.
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// This result set is reused by the list and open answers. It has one column of each cell type, a
// first row with a value in every cell, and a second row whose last three cells are null.
ResultSet SampleRows() {
    ResultSet rs;
    rs.columns = {{"ID", ColumnType::kText, 7},
                  {"SEM", ColumnType::kInteger, 0},
                  {"DEG", ColumnType::kReal, 0},
                  {"DT", ColumnType::kDateTime, 0}};
    rs.rows.push_back({Value{std::string("DE00002")}, Value{std::int64_t{3}}, Value{7.5},
                       Value{DateTime{2026, 10, 12, 9, 30, 0}}});
    rs.rows.push_back({Value{std::string("\xC1\xE8\xE7\xED\xE1")}, std::nullopt, std::nullopt, std::nullopt});
    return rs;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus root; anything else prints usage and exits with status 2.
    if (argc != 2) {
        std::cerr << "usage: fuzz_seed_writer CORPUS_ROOT\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Each name becomes a file name and also selects the client answer seeds. Entry 0 must stay
    // the login request, because the frame seeds reuse it.
    const std::vector<std::pair<std::string, Message>> messages = {
        {"login_request", LoginRequest{1, "QV3STUD", "1,400", "DE00002", "secret", {{"MYVERSION", "1,400"}}}},
        {"login_answer", LoginAnswer{1, true, "0"}},
        {"login_refused", LoginAnswer{1, false, std::string(kLoginRefusedText)}},
        {"coded_message", CodedMessage{3001, "DE00002"}},
        {"param_list_request", ParamListRequest{2, 27001, {"TM00001", "\\"}}},
        {"param_list_answer", ParamListAnswer{2, 27001, {"2"}, SampleRows()}},
        {"param_list_answer_plain", ParamListAnswer{3, 27088, {"ok"}, std::nullopt}},
        {"open_request", OpenRequest{4, "select ID, DSC from STUD where ID=:ID", {{"ID", Value{std::string("X")}},
                                                                                  {"N", std::nullopt},
                                                                                  {"I", Value{std::int64_t{-5}}}}}},
        {"open_answer", OpenAnswer{4, SampleRows()}},
        {"exec_request", ExecRequest{5, "update T set A=:A", {{"A", Value{2.25}}}}},
        {"exec_answer", ExecAnswer{5, "1"}},
        {"put_file_request", PutFileRequest{6, "TM00001\\notes.txt", "line 1\nline 2\n"}},
        {"put_file_answer", PutFileAnswer{6}},
        {"get_file_request", GetFileRequest{7, "TM00001\\notes.txt"}},
        {"get_file_answer", GetFileAnswer{7, "line 1\n"}},
        {"error_answer", ErrorAnswer{8, "ORA-00942: table or view does not exist"}},
        {"keep_alive", KeepAlive{}},
        {"close", Close{"bye"}},
    };
    std::string stream;
    for (const auto& [name, message] : messages) {
        const std::string payload = EncodeMessage(message);
        Write(root / "message_decoder" / (name + ".bin"), payload);
        // The answers the client turns into dataset values.
        if (name == "open_answer" || name == "param_list_answer" || name == "error_answer")
            Write(root / "client_answer" / (name + ".bin"), payload);
        // Each payload is also framed without the cipher into one stream, which becomes the
        // plain_stream seed.
        stream += EncodeFrame(payload);
    }
    // Frame seeds: option byte (cipher bit, piece size), limit byte, stream.
    const TrafficCipher cipher("fuzzing-key");
    const std::string login = EncodeMessage(messages[0].second);
    // Option byte 0x0E leaves the cipher bit clear and gives pieces of 1 + 7 = 8 bytes; limit byte
    // 0xFF gives 16 * 256 = 4096.
    Write(root / "frame_decoder" / "plain_stream.bin", std::string("\x0E\xFF", 2) + stream);
    // 0x00 feeds one byte at a time, and 0x10 gives a limit of 16 * 17 = 272.
    Write(root / "frame_decoder" / "plain_byte_by_byte.bin", std::string("\x00\x10", 2) + EncodeFrame(login));
    // The key matches the frame fuzzer's cipher key, so this frame decodes there. 0x09 sets the
    // cipher bit with pieces of 5 bytes, and 0x20 gives a limit of 528.
    Write(root / "frame_decoder" / "enciphered_login.bin", std::string("\x09\x20", 2) + EncodeFrame(login, &cipher));
    // Limit byte 0 gives the smallest limit, 16 bytes, which a 40-byte payload exceeds.
    Write(root / "frame_decoder" / "too_large.bin", std::string("\x02\x00", 2) + EncodeFrame(std::string(40, 'x')));
    Write(root / "frame_decoder" / "empty_frame.bin", std::string("\x02\x00\x00\x00\x00\x00", 6));
    Write(root / "frame_decoder" / "partial_frame.bin", std::string("\x7F\x01\x00\x00\x00\x09\x0F", 7));
    // A balancer's PROXY protocol v2 headers (IPv4 client, then a LOCAL one)
    // ahead of the login frame.
    const std::string signature("\x0D\x0A\x0D\x0A\x00\x0D\x0A\x51\x55\x49\x54\x0A", 12);
    const std::string ipv4 = signature + std::string("\x21\x11\x00\x0C\x0A\x01\x02\x03\x7F\x00\x00\x01\x9C\x40\x1E\x5E", 16);
    const std::string local = signature + std::string("\x20\x00\x00\x00", 4);
    Write(root / "frame_decoder" / "proxy_v2_ipv4.bin", std::string("\x00\x10", 2) + ipv4 + EncodeFrame(login));
    // Pieces of 1 + 3 = 4 bytes against a limit of 16 * 5 = 80.
    Write(root / "frame_decoder" / "proxy_v2_local.bin", std::string("\x06\x04", 2) + local + EncodeFrame(login));
    // The 8 is a hand count that must match the frame_decoder writes above.
    std::cout << "wrote " << messages.size() << " message seeds and 8 frame seeds under " << root << "\n";
    return 0;
}
