-- Story mode opens the tutorial with its dialogue once; its end starts the count-in again.
local dialogueDone = false

function onStartCountdown()
	if isStoryMode and not seenCutscene and not dialogueDone then
		dialogueDone = true
		startDialogue('dialogue')
		return Function_Stop
	end
	return Function_Continue
end
