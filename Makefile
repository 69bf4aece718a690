# Two entry points: `make run` and `make test`. Both install what is missing,
# configure once, build incrementally; a second call is a quick no-op.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := g++ cmake make pkg-config qt6-base-dev libtag1-dev libmpg123-dev \
            lame vorbis-tools fonts-dejavu-core libgtest-dev libgmock-dev zlib1g-dev libcli11-dev
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench clean windows-deps windows-smoke

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/harvola

test: build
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

# Cross-builds a small program against those dependencies and runs it under Wine.
windows-smoke: windows-deps
	bash windows/smoke/run.sh $(abspath $(BUILD))
