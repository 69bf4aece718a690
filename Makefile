# Two entry points: `make run` and `make test`. Both install what is missing,
# configure once, build incrementally; a second call is a quick no-op.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := g++ cmake make pkg-config qt6-base-dev libtag1-dev libmpg123-dev \
            libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libmp3lame-dev libxxhash-dev libebur128-dev \
            lame vorbis-tools ffmpeg flac fonts-dejavu-core libgtest-dev libgmock-dev zlib1g-dev libcli11-dev \
            xvfb xdotool python3 strace mp3gain loudgain
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench clean windows-deps windows test-windows

deps:
	@SUDO="$(SUDO)" bash packaging/install-missing.sh --with-recommends $(PACKAGES)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/harvola

test: build
	@# The benchmarks are built (not run) so that `make bench` keeps working.
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)

# Windows cross build: MinGW-w64 static dependencies in $(BUILD)/windows/deps,
# programs run under Wine. Nothing here is part of `make test`.
windows-deps:
	SUDO="$(SUDO)" bash windows/deps.sh $(abspath $(BUILD))

# harvola.exe (the window) and harvola-build.exe, cross-built in
# $(WINDOWS_BUILD) and packed by CPack with a short README for players,
# Harvola's licence and LICENSES.txt (the libraries linked in, their licences
# and sources) into dist/harvola-windows-x64.zip (packaging/windows/).
WINDOWS_BUILD   := $(BUILD)/windows/cross
WINDOWS_PREFIX  := $(abspath $(BUILD))/windows/deps/prefix
WINDOWS_ZIP     := dist/harvola-windows-x64.zip
WINDOWS_TARGETS ?= harvola-build harvola

$(WINDOWS_BUILD)/CMakeCache.txt: | windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DHARVOLA_WINDOWS_DEPS_PREFIX=$(WINDOWS_PREFIX) -DHARVOLA_QT=OFF -DCMAKE_BUILD_TYPE=Release \
	  -DHARVOLA_LINUX_BUILD_EXE=$(abspath $(BUILD))/bin/harvola-build

windows: windows-deps $(WINDOWS_BUILD)/CMakeCache.txt
	@# Regenerate first: a target added since the last configure is unknown to
	@# the generated files, and --target would not find it.
	cmake $(WINDOWS_BUILD) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target $(WINDOWS_TARGETS)
	@# Windows' own DLLs only (bcrypt.dll, since Vista: FFmpeg's random seed).
	@for exe in harvola-build.exe harvola.exe; do \
	  if x86_64-w64-mingw32-objdump -p $(WINDOWS_BUILD)/bin/$$exe | grep 'DLL Name' \
	      | grep -viE '(KERNEL32|NTDLL|ADVAPI32|BCRYPT|SHELL32|SHLWAPI|USER32|GDI32|COMCTL32|COMDLG32|OLE32|msvcrt)\.dll'; then \
	    echo "$$exe needs a DLL that Windows does not ship" >&2; exit 1; fi; \
	done
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows_zip_texts
	cd $(WINDOWS_BUILD) && { cpack -G ZIP >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }; }
	mkdir -p dist && cp $(WINDOWS_BUILD)/harvola-windows-x64.zip $(WINDOWS_ZIP)
	@echo "Built $(WINDOWS_ZIP)"

# The engine's tests and harvola-build.exe under Wine (prefix in
# $(BUILD)/windows/wineprefix), the same playlists built by the Linux and
# the Windows harvola-build compared byte for byte, and the window: its
# tests' own build of harvola.exe (tests/win32), which writes its message
# boxes to a file, driven on a virtual X server.
test-windows: deps configure windows
	@# The Linux test programs fill the encoded fixtures the Wine runs read.
	cmake --build $(BUILD) -j $(JOBS) --target harvola-build engine_tests cli_tests convert_tests
	cmake $(WINDOWS_BUILD) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target harvola-build engine_tests cli_tests convert_tests harvola_window_test
	cd $(WINDOWS_BUILD) && WINEDEBUG=-all ctest --output-on-failure -j $(JOBS)
	bash tests/win32/window_test.sh $(WINDOWS_BUILD)/window-test/harvola.exe $(WINDOWS_BUILD)/window-tests

# The Debian package for Linux players: a Release build in $(DEB_BUILD),
# packed by CPack into dist/harvola_<version>_<arch>.deb (packaging/).
# test-deb runs lintian on it, installs it in a clean Debian 12 made with
# mmdebstrap (kept in $(DEB_BUILD)/chroot) and runs both programs there.
# Neither is part of `make test`.
DEB_BUILD := $(BUILD)/deb
.PHONY: deb test-deb

deb: deps
	JOBS=$(JOBS) SUDO="$(SUDO)" bash packaging/deb/build.sh $(DEB_BUILD) dist

test-deb: deb
	SUDO="$(SUDO)" bash packaging/deb/test.sh $(DEB_BUILD) "$$(cat $(DEB_BUILD)/package-path)"
