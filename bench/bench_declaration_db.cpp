// The two hot statements of the declaration period, timed in the database
// (libpq on the installation's socket, as the student's session role), each
// beside an anchor run interleaved in the same process:
//   course list  the declaration window's statement (four per-row functions)
//                against a plain select of the same rows and columns;
//   save         the student's save (BEGIN, one insert per class, COMMIT)
//                against the same inserts into a plain table without
//                triggers or policies.
// The student is the demo's largest: the longest course list, the most
// classes he may declare. With two installations (the demo at scale 1 and
// at scale 10) both are measured in the same loop and the scale ratios are
// printed too. Medians over RUNS rounds. Each round saves first; the
// course list and its anchor then follow an untimed read of the list (the
// first reader after a save prunes the row versions it left) and take
// turns at going first. Beside each median: the student
// backend's CPU time per call (read from /proc around every call, averaged),
// which a busy shared machine disturbs far less than the clock.
//
//   bench_declaration_db DIR_SCALE1 [DIR_SCALE10] [RUNS]

#include "cluster_info.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Pg {
public:
    explicit Pg(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    }
    ~Pg() { PQfinish(conn_); }
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    // Runs a statement; answers the rows as text.
    std::vector<std::vector<std::string>> Run(const std::string& sql) { return Check(PQexec(conn_, sql.c_str()), sql); }
    void Prepare(const std::string& name, const std::string& sql) {
        Check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), sql);
    }
    int BackendPid() const { return PQbackendPID(conn_); }
    std::size_t RunPrepared(const std::string& name) {
        return Check(PQexecPrepared(conn_, name.c_str(), 0, nullptr, nullptr, nullptr, 0), name).size();
    }

private:
    std::vector<std::vector<std::string>> Check(PGresult* raw, const std::string& what) {
        std::unique_ptr<PGresult, decltype(&PQclear)> res(raw, &PQclear);
        const auto status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(what.substr(0, 120) + ": " + PQerrorMessage(conn_));
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < PQntuples(res.get()); ++r) {
            rows.emplace_back();
            for (int c = 0; c < PQnfields(res.get()); ++c) rows.back().emplace_back(PQgetvalue(res.get(), r, c));
        }
        return rows;
    }
    PGconn* conn_;
};

std::string CourseList(const std::string& login, const std::string& prefix, bool plain) {
    const std::string q = "'" + login + "'";
    auto call = [&](const std::string& f, const std::string& args, const char* constant) {
        return plain ? std::string(constant) : f + "(" + args + ")";
    };
    return "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , " +
           call("F_STUD_CLASS_CANDHL", q + ",c1.PRGID", "1") + " as CANDHL   , " +
           call("F_STUD_CLASSDEG    ", q + ",c1.ID", "0") + " as DEG ,c2.SEM  , " +
           call("F_CLASSD_DHL ", "c1.ID, " + q, "NULL::text") + " as HASTEL  , " +
           call("F_CLASSD_INF1", "c1.ID, " + q, "NULL::text") +
           " as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , "
           "c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like '" +
           prefix + "%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ";
}

// CPU time a process has used so far, in ms: the scheduler's nanosecond
// count (/proc/PID/schedstat) where the kernel keeps it, else user + system
// clock ticks (/proc/PID/stat, 10 ms steps); 0 when unreadable.
double ProcessCpuMs(int pid) {
    {
        std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
        unsigned long long runNs = 0;
        if (sched >> runNs && runNs > 0) return static_cast<double>(runNs) / 1e6;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    // Fields after the command name: state is field 3; utime and stime are 14 and 15.
    std::size_t pos = end + 2;
    for (int field = 3; field < 14 && pos != std::string::npos; ++field) pos = stat.find(' ', pos) + 1;
    if (pos == std::string::npos || pos == 0) return 0;
    char* next = nullptr;
    const double utime = std::strtod(stat.c_str() + pos, &next);
    const double stime = std::strtod(next, nullptr);
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One installation: its largest student, an admin and a student session.
struct Site {
    std::string dir;
    std::unique_ptr<Pg> admin, student;
    std::string login, prefix, streg;
    std::vector<std::string> classes;  // what the save declares
    std::size_t students = 0, listRows = 0;
    std::vector<double> list, plainList, save, plainSave;
    // The student backend's CPU time per call, same order.
    std::vector<double> listCpu, plainListCpu, saveCpu, plainSaveCpu;
    int backend = 0;
    int rounds = 0;

    explicit Site(const std::string& d) : dir(d) {
        auto cluster = velmora::db::readClusterInfo(dir + "/velmora.conf");
        if (!cluster) throw std::runtime_error("cannot read " + dir + "/velmora.conf");
        admin = std::make_unique<Pg>(velmora::db::adminConninfo(*cluster));
        admin->Run("SET search_path = dt, public");
        admin->Run("SET client_min_messages = warning");
        students = std::stoul(admin->Run("SELECT count(*) FROM dt.stud")[0][0]);
        // The department with the longest course list; in it the active
        // student who may declare the most of it.
        const auto best = admin->Run(
            "WITH l AS (SELECT d.id AS dept, d.reg_period, count(*) AS n FROM dt.dept d JOIN dt.class c "
            "ON c.id LIKE d.id || d.reg_period || '%' AND c.isactive = '1' GROUP BY d.id, d.reg_period "
            "ORDER BY n DESC, d.id LIMIT 1) "
            "SELECT s.id, l.dept || l.reg_period FROM l JOIN dt.stud s ON s.deptid = l.dept AND s.state = 1 "
            "ORDER BY (SELECT count(*) FROM dt.class c WHERE c.id LIKE l.dept || l.reg_period || '%' "
            "AND c.isactive = '1' AND c.state = 0 AND dt.f_stud_sem(s.pereisag, s.exkatat, l.reg_period, l.dept, "
            "s.examanast) >= (SELECT p.semint FROM dt.deptprg p WHERE p.id = c.prgid)) DESC, s.id LIMIT 1");
        login = best.at(0).at(0);
        prefix = best.at(0).at(1);
        // His open registration of the period, emptied, so every save starts alike.
        admin->Run(
            "INSERT INTO dt.studreg (deptid, stid, perid, finalized, sem) SELECT s.deptid, s.id, d.reg_period, 0, 99 "
            "FROM dt.stud s JOIN dt.dept d ON d.id = s.deptid WHERE s.id = '" +
            login + "' ON CONFLICT (stid, perid) DO UPDATE SET finalized = 0");
        streg = admin->Run(
            "SELECT r.id FROM dt.studreg r JOIN dt.dept d ON d.id = r.deptid AND r.perid = d.reg_period "
            "WHERE r.stid = '" +
            login + "'")[0][0];
        admin->Run("DELETE FROM dt.classd WHERE streg = " + streg);
        admin->Run("DROP TABLE IF EXISTS public.bench_plain_classd");
        admin->Run(
            "CREATE TABLE public.bench_plain_classd (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
            "streg bigint, stid text, clid text, teliko text, medid text)");
        admin->Run("GRANT INSERT, SELECT ON public.bench_plain_classd TO velmora_student");

        student = std::make_unique<Pg>(velmora::db::adminConninfo(*cluster));
        student->Run("SET search_path = dt, public");
        student->Run("SET ROLE velmora_gateway");
        student->Run("SELECT set_config('velmora.login', '" + login + "', false)");
        student->Run("SET ROLE velmora_student");
        student->Prepare("list", CourseList(login, prefix, false));
        student->Prepare("plain", CourseList(login, prefix, true));
        for (const auto& row : student->Run(CourseList(login, prefix, false)))
            if (row[3] == "1" && row[6].empty()) classes.push_back(row[15]);
        listRows = student->RunPrepared("list");
        backend = student->BackendPid();
    }
    ~Site() {
        try {
            admin->Run("DELETE FROM dt.classd WHERE streg = " + streg);
            admin->Run("DROP TABLE IF EXISTS public.bench_plain_classd");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cleanup of %s: %s\n", dir.c_str(), e.what());
        }
    }

    template <typename F>
    static double Time(F&& f) {
        const auto t0 = Clock::now();
        f();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }

    // Wall time of one call, and the backend's CPU time spent in it.
    template <typename F>
    void Measure(std::vector<double>& wall, std::vector<double>& cpu, F&& f) {
        const double before = ProcessCpuMs(backend);
        wall.push_back(Time(f));
        cpu.push_back(ProcessCpuMs(backend) - before);
    }

    void Round() {
        Measure(save, saveCpu, [&] { Save("CLASSD(STREG,STID,CLID,TELIKO, MEDID)"); });
        admin->Run("DELETE FROM dt.classd WHERE streg = " + streg);
        Measure(plainSave, plainSaveCpu, [&] { Save("public.bench_plain_classd(STREG,STID,CLID,TELIKO, MEDID)"); });
        admin->Run("TRUNCATE public.bench_plain_classd");
        // The save left old versions of the class, group and declaration
        // rows; the first reader after it prunes them. Read once untimed so
        // that neither timed statement pays for the save, and take turns
        // at going first.
        student->RunPrepared("list");
        const auto timeList = [&] { Measure(list, listCpu, [&] { student->RunPrepared("list"); }); };
        const auto timePlain = [&] { Measure(plainList, plainListCpu, [&] { student->RunPrepared("plain"); }); };
        if (rounds++ % 2 == 0) {
            timeList();
            timePlain();
        } else {
            timePlain();
            timeList();
        }
    }

    void Save(const std::string& target) {
        student->Run("BEGIN");
        for (const auto& c : classes)
            student->Run("insert into " + target + " values (" + streg + ",'" + login + "','" + c + "','0',NULL)");
        student->Run("COMMIT");
    }

    void Print() const {
        std::printf("%s: %zu students, %s, course list %s (%zu rows), save of %zu classes\n", dir.c_str(), students,
                    login.c_str(), prefix.c_str(), listRows, classes.size());
        std::printf("  course list  median %7.3f ms   plain select %7.3f ms   ratio %5.2f  (target <= 3)\n",
                    Median(list), Median(plainList), Median(list) / Median(plainList));
        std::printf("               backend CPU %7.3f ms   plain select %7.3f ms   ratio %5.2f\n", Mean(listCpu),
                    Mean(plainListCpu), Mean(listCpu) / Mean(plainListCpu));
        std::printf("  save         median %7.3f ms   plain insert %7.3f ms   ratio %5.2f\n", Median(save),
                    Median(plainSave), Median(save) / Median(plainSave));
        std::printf("               backend CPU %7.3f ms   plain insert %7.3f ms   ratio %5.2f\n", Mean(saveCpu),
                    Mean(plainSaveCpu), Mean(saveCpu) / Mean(plainSaveCpu));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_declaration_db DIR_SCALE1 [DIR_SCALE10] [RUNS]\n");
        return 2;
    }
    std::vector<std::string> dirs{argv[1]};
    int runs = 200;
    if (argc > 2) {
        if (std::string(argv[2]).find_first_not_of("0123456789") == std::string::npos) {
            runs = std::atoi(argv[2]);
        } else {
            dirs.push_back(argv[2]);
            if (argc > 3) runs = std::atoi(argv[3]);
        }
    }
    runs = std::clamp(runs, 5, 100000);
    try {
        std::vector<std::unique_ptr<Site>> sites;
        for (const auto& d : dirs) sites.push_back(std::make_unique<Site>(d));
        for (int warm = 0; warm < 3; ++warm)
            for (auto& s : sites) s->Round();
        for (auto& s : sites) {
            for (auto* v : {&s->list, &s->plainList, &s->save, &s->plainSave, &s->listCpu, &s->plainListCpu,
                            &s->saveCpu, &s->plainSaveCpu})
                v->clear();
        }
        for (int r = 0; r < runs; ++r)
            for (auto& s : sites) s->Round();
        std::printf("%d rounds, interleaved\n", runs);
        for (const auto& s : sites) s->Print();
        if (sites.size() == 2) {
            const Site& a = *sites[0];
            const Site& b = *sites[1];
            std::printf("scale ratio (%zu vs %zu students): course list %.2f, save %.2f  (target <= 1.1)\n", b.students,
                        a.students, Median(b.list) / Median(a.list), Median(b.save) / Median(a.save));
            std::printf("  by backend CPU: course list %.2f, save %.2f\n", Mean(b.listCpu) / Mean(a.listCpu),
                        Mean(b.saveCpu) / Mean(a.saveCpu));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_declaration_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
